// Prints every value cell of an .xls as Apache POI's HSSF reads it, one per line:
// sheet, row, column (0-based), type (n/s/b/e) and the value (numbers as hex floats,
// text as UTF-8 hex). Run with the single-file source launcher.
import java.io.FileInputStream;
import java.nio.charset.StandardCharsets;
import org.apache.poi.hssf.usermodel.HSSFWorkbook;
import org.apache.poi.ss.usermodel.Cell;
import org.apache.poi.ss.usermodel.CellType;
import org.apache.poi.ss.usermodel.Row;
import org.apache.poi.ss.usermodel.Sheet;

public class XlsDump {
    static String hex(String s) {
        StringBuilder b = new StringBuilder();
        for (byte x : s.getBytes(StandardCharsets.UTF_8)) b.append(String.format("%02x", x & 0xFF));
        return b.toString();
    }

    public static void main(String[] args) throws Exception {
        try (HSSFWorkbook wb = new HSSFWorkbook(new FileInputStream(args[0]))) {
            for (int s = 0; s < wb.getNumberOfSheets(); ++s) {
                Sheet sh = wb.getSheetAt(s);
                System.out.println("S\t" + s + "\t" + hex(sh.getSheetName()));
                for (Row row : sh) {
                    for (Cell c : row) {
                        CellType t = c.getCellType();
                        if (t == CellType.FORMULA) t = c.getCachedFormulaResultType();
                        String p = s + "\t" + c.getRowIndex() + "\t" + c.getColumnIndex() + "\t";
                        switch (t) {
                            case NUMERIC: System.out.println(p + "n\t" + Double.toHexString(c.getNumericCellValue())); break;
                            case STRING: System.out.println(p + "s\t" + hex(c.getRichStringCellValue().getString())); break;
                            case BOOLEAN: System.out.println(p + "b\t" + (c.getBooleanCellValue() ? 1 : 0)); break;
                            case ERROR: System.out.println(p + "e\t" + c.getErrorCellValue()); break;
                            default: break;
                        }
                    }
                }
            }
        }
    }
}
