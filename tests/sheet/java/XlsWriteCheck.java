// Reads a workbook written by our .xls writer with Apache POI and prints what the tests
// compare: sheets, the first sheet's styles and sizes, the second sheet's page setup.
import java.io.FileInputStream;
import java.io.PrintStream;
import java.nio.charset.StandardCharsets;
import org.apache.poi.hssf.usermodel.*;
import org.apache.poi.hssf.util.HSSFColor;
import org.apache.poi.ss.usermodel.*;

public class XlsWriteCheck {
    static String rgb(HSSFWorkbook wb, short index) {
        HSSFColor c = wb.getCustomPalette().getColor(index);
        if (c == null) return "none";
        short[] t = c.getTriplet();
        return String.format("%02X%02X%02X", t[0], t[1], t[2]);
    }

    public static void main(String[] args) throws Exception {
        PrintStream out = new PrintStream(System.out, true, StandardCharsets.UTF_8);
        try (HSSFWorkbook wb = new HSSFWorkbook(new FileInputStream(args[0]))) {
            out.println("sheets " + wb.getNumberOfSheets() + " active " + wb.getActiveSheetIndex());
            HSSFSheet a = wb.getSheetAt(0);
            HSSFCell a1 = a.getRow(0).getCell(0);
            HSSFCellStyle st = a1.getCellStyle();
            HSSFFont f = st.getFont(wb);
            out.println(a.getSheetName() + " grid " + a.isDisplayGridlines() + " merged " + a.getNumMergedRegions()
                    + " A1 " + a1.getStringCellValue() + " bold " + f.getBold() + " font " + f.getFontName()
                    + " fill " + rgb(wb, st.getFillForegroundColor()) + " border " + st.getBorderLeft());
            HSSFCell a2 = a.getRow(1).getCell(0);
            out.println(a.getSheetName() + " A2 " + a2.getStringCellValue() + " quote " + a2.getCellStyle().getQuotePrefixed()
                    + " format " + a2.getCellStyle().getDataFormatString() + " width " + a.getColumnWidth(0)
                    + " height " + a.getRow(0).getHeight());
            int values = 0;
            for (Row row : a) for (Cell c : row) if (c.getCellType() != CellType.BLANK) ++values;
            out.println(a.getSheetName() + " values " + values + " long " + a.getRow(2).getCell(0).getStringCellValue().length());
            HSSFSheet b = wb.getSheetAt(1);
            HSSFPrintSetup ps = b.getPrintSetup();
            out.println(b.getSheetName() + " grid " + b.isDisplayGridlines() + " landscape " + ps.getLandscape()
                    + " paper " + ps.getPaperSize() + " fit " + ps.getFitWidth() + "x"
                    + ps.getFitHeight() + " left " + b.getMargin(Sheet.LeftMargin) + " hcenter " + b.getHorizontallyCenter());
            out.println(b.getSheetName() + " header " + b.getHeader().getCenter() + " footer " + b.getFooter().getCenter());
            out.println(b.getSheetName() + " area " + wb.getPrintArea(1) + " titles " + b.getRepeatingRows().formatAsString());
        }
    }
}
