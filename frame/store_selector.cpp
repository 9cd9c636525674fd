/*
 * Holds the selector's state (entries, text, selected index and name box) for the GUI to mirror.
 * startUp fills the entries; the user's actions come in through pick, typeText, typeName and
 * nameBoxFocusChanged, and each change ends in onChanged. select applies one set of rules to the
 * archive window and another to every other window, including which choices get a log line.
 * takeStoreName and currentStoreName apply the same checks, but only takeStoreName logs and warns,
 * and isSafeFolderName is the last gate before a name becomes a folder on D:.
 */
#include "frame/store_selector.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>

#include "frame/text_file.h"

namespace tandorel::frame {

namespace {

bool archive(WindowKind k) {
    return k == WindowKind::Archive;
}

// Strips only ASCII spaces, not tabs or full-width spaces: "  A " gives "A", and "   " gives the
// empty string.
std::string trimBlanks(std::string_view s) {
    size_t b = s.find_first_not_of(' ');
    if (b == std::string_view::npos) return {};
    size_t e = s.find_last_not_of(' ');
    return std::string(s.substr(b, e - b + 1));
}

}  // namespace

// Before startUp the entry list is empty and the index stays -1; the name box shows its
// design-time placeholder text.
StoreSelector::StoreSelector(WindowKind kind) : m_kind(kind) {
    m_text = designText(kind);
    m_nameBox.visible = true;
    m_nameBox.text = archive(kind) ? "Text1" : "请输入自定义门店名称";
}

std::string StoreSelector::designText(WindowKind kind) {
    return archive(kind) ? "选择门店" : "请选择门店";
}

// The last entry of each list is the custom entry: three entries for the archive window, five for
// the others.
void StoreSelector::startUp() {
    if (archive(m_kind))
        m_entries = {"松林店", "枫桥店", "自定义门店输入"};
    else
        m_entries = {"松林店", "枫桥店", "柳岸店", "石桥店", "自定义门店名称"};
    // select(0) has already hidden the name box for a preset; the extra steps below also clear the
    // archive placeholder text and disable the box for the other windows.
    select(0);
    if (archive(m_kind)) {
        m_nameBox.visible = false;
        m_nameBox.text.clear();
    } else {
        m_nameBox.enabled = false;
        m_nameBox.visible = false;
    }
    changed();
}

void StoreSelector::pick(int index) {
    // An out-of-range index is ignored without a notification.
    if (index < 0 || index >= static_cast<int>(m_entries.size())) return;
    select(index);
}

void StoreSelector::typeText(std::string text) {
    m_text = std::move(text);
    // With index -1 the archive window refuses the text as a store, while the other windows use
    // the typed text as the name.
    m_index = -1;
    changed();
}

void StoreSelector::typeName(std::string text) {
    m_nameBox.text = std::move(text);
    changed();
}

void StoreSelector::nameBoxFocusChanged(bool focused) {
    m_nameBox.focused = focused;
    int last = static_cast<int>(m_entries.size()) - 1;
    // In the archive window, focusing the name box switches to the custom entry, which clears the
    // box and keeps it focused; in every other case it only notifies.
    if (focused && archive(m_kind) && last >= 0 && m_index != last)
        select(last);
    else
        changed();
}

// Callers keep index within range: pick checks it, and startUp fills the entries before selecting
// 0.
void StoreSelector::select(int index) {
    m_index = index;
    m_text = m_entries[static_cast<size_t>(index)];
    bool custom = m_text == customEntry();
    if (archive(m_kind)) {
        // The archive window empties the name box even when the custom entry is picked again.
        m_nameBox.text.clear();
        m_nameBox.visible = custom;
        m_nameBox.focused = custom;
        changed();
        write(SelectorLogLevel::Info,
              custom ? std::string("选择自定义门店输入模式") : "选择预设门店：" + m_text);
        return;
    }
    if (custom) {
        m_nameBox.enabled = true;
        m_nameBox.visible = true;
        m_nameBox.background = NameBoxBackground::White;
        m_nameBox.focused = true;
    } else {
        m_nameBox.enabled = false;
        m_nameBox.visible = false;
        // Leaving the custom entry throws away the typed name, so a later return to it starts
        // empty.
        m_nameBox.text.clear();
        m_nameBox.background = NameBoxBackground::ButtonFace;
        m_nameBox.focused = false;
    }
    changed();
    // Of the non-archive windows, only the E店通 window logs a selection.
    if (m_kind == WindowKind::Edt)
        write(SelectorLogLevel::Info,
              custom ? std::string("选择自定义门店名称，启用输入框") : "选择预设门店: " + m_text);
}

std::optional<std::string> StoreSelector::currentStoreName() const {
    // Runs the same checks as takeStoreName in the same order, with no side effects.
    if (archive(m_kind) && m_index < 0) return std::nullopt;
    const bool custom = m_text == customEntry();
    std::string name = custom ? trimBlanks(m_nameBox.text) : m_text;
    if (name.empty() || !isSafeFolderName(name)) return std::nullopt;
    return name;
}

void StoreSelector::changed() {
    if (onChanged) onChanged();
}

void StoreSelector::write(SelectorLogLevel level, std::string_view text) {
    if (log) log(level, text);
}

std::optional<std::string> StoreSelector::refuse(Dialogs& dialogs, std::string_view logText,
                                                 const std::string& boxText, bool focusNameBox) {
    write(SelectorLogLevel::Error, logText);
    // The title of the warning box depends on the window kind.
    dialogs.warning(boxText, archive(m_kind) ? "提示" : "输入错误");
    if (focusNameBox) {
        m_nameBox.focused = true;
        changed();
    }
    return std::nullopt;
}

std::optional<std::string> StoreSelector::takeStoreName(Dialogs& dialogs) {
    bool edt = m_kind == WindowKind::Edt;
    // Checks run in this order: no archive entry picked, an empty custom name, a blank preset,
    // then characters unusable in a folder name.
    if (archive(m_kind) && m_index < 0) {
        write(SelectorLogLevel::Error, "错误：未选择门店");
        dialogs.warning("请选择门店！", "提示");
        return std::nullopt;
    }
    bool custom = m_text == customEntry();
    std::string name = custom ? trimBlanks(m_nameBox.text) : m_text;
    if (custom && name.empty())
        return refuse(dialogs, edt ? "自定义门店名称为空" : "错误：未输入自定义门店名称",
                      "请输入自定义门店名称！", true);
    // A selector emptied by the user names no store: refused as the archive window
    // refuses a text that selects no entry, not made into a folder named by the date.
    if (!custom && trimBlanks(name).empty()) {
        // The E店通 log lines carry no "错误：" prefix; the other windows' lines do.
        write(SelectorLogLevel::Error, edt ? "未选择门店" : "错误：未选择门店");
        dialogs.warning("请选择门店！", "提示");
        return std::nullopt;
    }
    // The name becomes a folder name on D:; one that would name another place, or no
    // valid folder at all, is refused before anything is touched.
    if (!isSafeFolderName(name))
        return refuse(dialogs,
                      edt ? "门店名称包含不能用于文件夹名称的字符"
                          : "错误：门店名称包含不能用于文件夹名称的字符",
                      std::string("门店名称不能用作文件夹名称！") + kCrLf +
                          "门店名称不能包含以下字符：\\ / : * ? \" < > |" + kCrLf +
                          "也不能包含控制字符，或者是\".\"或\"..\"。",
                      custom);
    // Only a name that has passed every check gets logged as used.
    if (edt)
        write(SelectorLogLevel::Info,
              (custom ? "使用自定义门店名称: " : "使用预设门店名称: ") + name);
    else if (archive(m_kind))
        write(SelectorLogLevel::Info, (custom ? "使用自定义门店名称：" : "使用预设门店：") + name);
    else
        write(SelectorLogLevel::Info, "选择门店：" + name);
    return name;
}

bool StoreSelector::isSafeFolderName(std::string_view name) {
    // Only the exact strings "." and ".." are caught here; names made only of spaces fall to
    // trimBlanks.
    if (name == "." || name == ".." || trimBlanks(name).empty()) return false;
    int32_t i = 0, n = static_cast<int32_t>(name.size());
    while (i < n) {
        UChar32 c;
        // U8_NEXT advances i by one whole code point and sets c negative for a malformed sequence.
        U8_NEXT(reinterpret_cast<const uint8_t*>(name.data()), i, n, c);
        if (c < 0) return false;  // not UTF-8
        if (u_iscntrl(c) && u_charType(c) == U_CONTROL_CHAR) return false;
        // Format characters are invisible and some reorder what follows them (U+202E
        // shows a folder name reversed): as good as control characters in a name.
        if (u_charType(c) == U_FORMAT_CHAR) return false;
        // The forbidden-character check looks only at ASCII, so full-width forms such as "：" pass:
        // "a:b" is refused, "松林店" is accepted.
        if (c < 0x80 &&
            std::string_view("\\/:*?\"<>|").find(static_cast<char>(c)) != std::string_view::npos)
            return false;
    }
    return true;
}

}  // namespace tandorel::frame
