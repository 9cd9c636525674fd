/*
 * Maps a BIFF record code to a readable name for record listings such as dumpRecords. Codes used
 * across versions carry a bare name, while codes used only by older versions get the version in
 * brackets, so a listing shows which format a record belongs to. An unknown code returns an empty
 * view, and the caller puts its own marker in its place.
 */
#include "sheet/biff/records.h"

namespace tandorel::sheet::biff::rec {

// Every result is a view of a string literal, so it stays valid for the whole program. Case labels
// in one switch must be distinct, so each code has exactly one name and no two of the rec::
// constants used here can share a value.
std::string_view recordName(uint16_t code) {
    switch (code) {
        case Dimensions2:
            return "DIMENSIONS (BIFF2)";
        case Blank2:
            return "BLANK (BIFF2)";
        case Integer2:
            return "INTEGER (BIFF2)";
        case Number2:
            return "NUMBER (BIFF2)";
        case Label2:
            return "LABEL (BIFF2)";
        case BoolErr2:
            return "BOOLERR (BIFF2)";
        // Named without a version, unlike the BIFF3 and BIFF4 FORMULA codes further down, which
        // carry their tags.
        case Formula:
            return "FORMULA";
        case String2:
            return "STRING (BIFF2)";
        case Row2:
            return "ROW (BIFF2)";
        // Each BOF code has its own name (BIFF2 here, BIFF3 and BIFF4 below, the bare one last),
        // so the first line of a listing shows which BOF form opens the stream.
        case Bof2:
            return "BOF (BIFF2)";
        case Eof:
            return "EOF";
        case CalcCount:
            return "CALCCOUNT";
        case CalcMode:
            return "CALCMODE";
        case Precision:
            return "PRECISION";
        case RefMode:
            return "REFMODE";
        case Delta:
            return "DELTA";
        case Iteration:
            return "ITERATION";
        case Protect:
            return "PROTECT";
        case Password:
            return "PASSWORD";
        case Header:
            return "HEADER";
        case Footer:
            return "FOOTER";
        case ExternSheet:
            return "EXTERNSHEET";
        case Name:
            return "NAME";
        case WindowProtect:
            return "WINDOWPROTECT";
        case Selection:
            return "SELECTION";
        case Format2:
            return "FORMAT (BIFF2)";
        case DateMode:
            return "DATEMODE";
        case ColWidth2:
            return "COLWIDTH (BIFF2)";
        case LeftMargin:
            return "LEFTMARGIN";
        case RightMargin:
            return "RIGHTMARGIN";
        case TopMargin:
            return "TOPMARGIN";
        case BottomMargin:
            return "BOTTOMMARGIN";
        case PrintHeaders:
            return "PRINTHEADERS";
        case PrintGridlines:
            return "PRINTGRIDLINES";
        case FilePass:
            return "FILEPASS";
        case Font:
            return "FONT";
        // A listing shows this name only when CONTINUE records are not folded into the record
        // before them, as dumpRecords arranges.
        case Continue:
            return "CONTINUE";
        case Window1:
            return "WINDOW1";
        case Window2_2:
            return "WINDOW2 (BIFF2)";
        case Backup:
            return "BACKUP";
        case CodePage:
            return "CODEPAGE";
        case Xf2:
            return "XF (BIFF2)";
        case Ixfe2:
            return "IXFE (BIFF2)";
        case FontColor2:
            return "FONTCOLOR (BIFF2)";
        case DefColWidth:
            return "DEFCOLWIDTH";
        case WriteAccess:
            return "WRITEACCESS";
        case Obj:
            return "OBJ";
        case SaveRecalc:
            return "SAVERECALC";
        case ColInfo:
            return "COLINFO";
        case Guts:
            return "GUTS";
        case WsBool:
            return "WSBOOL";
        case GridSet:
            return "GRIDSET";
        case HCenter:
            return "HCENTER";
        case VCenter:
            return "VCENTER";
        case BoundSheet:
            return "BOUNDSHEET";
        case Country:
            return "COUNTRY";
        case HideObj:
            return "HIDEOBJ";
        case Palette:
            return "PALETTE";
        case StandardWidth:
            return "STANDARDWIDTH";
        case FilterMode:
            return "FILTERMODE";
        case FnGroupCount:
            return "FNGROUPCOUNT";
        case AutoFilterInfo:
            return "AUTOFILTERINFO";
        case AutoFilter:
            return "AUTOFILTER";
        case Setup:
            return "SETUP";
        case MulRk:
            return "MULRK";
        case MulBlank:
            return "MULBLANK";
        case Mms:
            return "MMS";
        case RString:
            return "RSTRING";
        case DbCell:
            return "DBCELL";
        case BookBool:
            return "BOOKBOOL";
        case Xf:
            return "XF";
        case InterfaceHdr:
            return "INTERFACEHDR";
        case InterfaceEnd:
            return "INTERFACEEND";
        case MergedCells:
            return "MERGEDCELLS";
        case MsoDrawingGroup:
            return "MSODRAWINGGROUP";
        case MsoDrawing:
            return "MSODRAWING";
        case Sst:
            return "SST";
        case LabelSst:
            return "LABELSST";
        case ExtSst:
            return "EXTSST";
        case TabId:
            return "TABID";
        case UsesElfs:
            return "USESELFS";
        case Dsf:
            return "DSF";
        case SupBook:
            return "SUPBOOK";
        case Prot4Rev:
            return "PROT4REV";
        case Txo:
            return "TXO";
        case RefreshAll:
            return "REFRESHALL";
        case Hlink:
            return "HLINK";
        case Prot4RevPass:
            return "PROT4REVPASS";
        // These are the untagged codes for DIMENSIONS, BLANK, NUMBER, LABEL and BOOLERR; their
        // BIFF2 codes are named with the tag near the top.
        case Dimensions:
            return "DIMENSIONS";
        case Blank:
            return "BLANK";
        case Number:
            return "NUMBER";
        case Label:
            return "LABEL";
        case BoolErr:
            return "BOOLERR";
        case Formula3:
            return "FORMULA (BIFF3)";
        case String:
            return "STRING";
        case Row:
            return "ROW";
        case Bof3:
            return "BOF (BIFF3)";
        case Index:
            return "INDEX";
        // NAME has a separate tagged entry here because this code belongs to BIFF3-4, while the
        // untagged NAME above has its own code.
        case Name34:
            return "NAME (BIFF3-4)";
        case Array:
            return "ARRAY";
        case DefaultRowHeight:
            return "DEFAULTROWHEIGHT";
        case Font34:
            return "FONT (BIFF3-4)";
        case Table:
            return "TABLE";
        case Window2:
            return "WINDOW2";
        case Xf3:
            return "XF (BIFF3)";
        case Rk:
            return "RK";
        case Style:
            return "STYLE";
        case Formula4:
            return "FORMULA (BIFF4)";
        case Bof4:
            return "BOF (BIFF4)";
        case Format:
            return "FORMAT";
        case Xf4:
            return "XF (BIFF4)";
        case ShrFmla:
            return "SHRFMLA";
        // The bare BOF is the last case; a code matched by no case goes on to the empty return.
        case Bof:
            return "BOF";
    }
    // Empty rather than "?", so each caller can tell an unknown code apart and pick its own text.
    return {};
}

}  // namespace tandorel::sheet::biff::rec
