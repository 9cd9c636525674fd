#pragma once
// The store selector of a tool window: a drop-down of preset store names with a
// custom entry, and a name box for a custom name. The GUI mirrors this plain state
// and forwards the user's actions; steps take the store name through takeStoreName().

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "frame/ports.h"
#include "frame/window_kind.h"

namespace tandorel::frame {

enum class NameBoxBackground { White, ButtonFace };

struct NameBox {
    bool visible = false;
    bool enabled = true;
    NameBoxBackground background = NameBoxBackground::White;
    std::string text;
    bool focused = false;
    bool operator==(const NameBox&) const = default;
};

// Where the selector writes its lines: the window's log. `level` matters only to the
// E店通 window, whose log has levels; the others ignore it.
enum class SelectorLogLevel { Info, Error };
using SelectorLog = std::function<void(SelectorLogLevel level, std::string_view text)>;

class StoreSelector {
public:
    explicit StoreSelector(WindowKind kind);

    WindowKind kind() const { return m_kind; }
    const std::vector<std::string>& entries() const { return m_entries; }
    // The entry that means "type a custom name".
    const std::string& customEntry() const { return m_entries.back(); }
    // Design-time texts of the selector and the name box (shown before start-up).
    static std::string designText(WindowKind kind);

    const std::string& text() const { return m_text; }
    // -1 when the text selects no entry (the user typed it).
    int selectedIndex() const { return m_index; }
    const NameBox& nameBox() const { return m_nameBox; }

    // The window's load: fills the entries, selects the first, hides the name box.
    void startUp();

    // The user's actions, forwarded by the GUI.
    void pick(int index);             // picks an entry: runs the selection handling
    void typeText(std::string text);  // types into the selector: selects no entry
    void typeName(std::string text);  // types into the name box
    void nameBoxFocusChanged(bool focused);

    // Takes the store name for a step (called before anything is touched). Logs which
    // name is used; on a refusal logs it, shows the warning box and returns nullopt.
    std::optional<std::string> takeStoreName(Dialogs& dialogs);
    // The name takeStoreName would take now, without logging or asking; nullopt when it
    // would refuse (no store picked, an empty or unusable custom name).
    std::optional<std::string> currentStoreName() const;

    // A store name becomes a folder name: true when it is one (not empty or blank, no
    // separators, no character Windows forbids in file names, no control or format
    // characters, not "." or "..").
    static bool isSafeFolderName(std::string_view name);

    SelectorLog log;                  // set by the window
    std::function<void()> onChanged;  // any of text, index, name box changed

private:
    void select(int index);  // runs the selection handling
    void changed();
    void write(SelectorLogLevel level, std::string_view text);
    std::optional<std::string> refuse(Dialogs& dialogs, std::string_view logText,
                                      const std::string& boxText, bool focusNameBox);

    WindowKind m_kind;
    std::vector<std::string> m_entries;
    std::string m_text;
    int m_index = -1;
    NameBox m_nameBox;
};

}  // namespace tandorel::frame
