/*
 * Tests StoreSelector, the store picker used by each window kind. Each case builds a Fixture,
 * which wires the selector's log into `lines` and runs `startUp`. The tests then drive it through
 * `pick`, `typeText`, `typeName` and `nameBoxFocusChanged`, and finally call `takeStoreName`. That
 * call must return the name, or return nullopt after logging an error line and showing one warning
 * box. `isSafeFolderName` is also checked directly against names that cannot serve as a folder
 * name.
 */
#include "frame/store_selector.h"

#include <gtest/gtest.h>

#include "support/harness.h"

namespace tandorel::frame {
namespace {

using Kind = WindowKind;

// A selector after its window's load, with the lines it logs collected.
struct Fixture {
    explicit Fixture(Kind k) : selector(k) {
        // The lambda captures `this`, so a Fixture must stay where it was built; the tests only
        // ever take its address, never copy it.
        selector.log = [this](SelectorLogLevel level, std::string_view text) {
            // Error lines get an "E " prefix and all others "I ", so an expected line also records
            // its level; the unsafe-name test checks the first character for 'E'.
            lines.push_back((level == SelectorLogLevel::Error ? "E " : "I ") + std::string(text));
        };
        selector.startUp();
        lines.clear();  // the load's own line is dropped with the run-log list
    }
    StoreSelector selector;
    std::vector<std::string> lines;
    // Records every box the selector shows, so tests can count boxes and read the last one's icon,
    // title and text after `takeStoreName`.
    test::ScriptedDialogs dialogs;
};

// Edt lists five entries and Archive three, and in both the last entry is the custom one; only Edt
// is checked for a disabled, greyed box at start.
TEST(StoreSelector, StartsOnTheFirstStoreWithTheNameBoxHidden) {
    Fixture edt(Kind::Edt), archive(Kind::Archive);
    EXPECT_EQ(edt.selector.entries(),
              (std::vector<std::string>{"松林店", "枫桥店", "柳岸店", "石桥店", "自定义门店名称"}));
    EXPECT_EQ(archive.selector.entries(),
              (std::vector<std::string>{"松林店", "枫桥店", "自定义门店输入"}));
    for (auto* f : {&edt, &archive}) {
        EXPECT_EQ(f->selector.text(), "松林店");
        EXPECT_EQ(f->selector.selectedIndex(), 0);
        EXPECT_FALSE(f->selector.nameBox().visible);
        EXPECT_EQ(f->selector.nameBox().text, "") << "the design text never shows";
    }
    EXPECT_FALSE(edt.selector.nameBox().enabled);
    EXPECT_EQ(edt.selector.nameBox().background, NameBoxBackground::ButtonFace);
}

// For each kind, picking the last entry must show an enabled, focused, empty name box on a white
// background, and picking preset 1 must hide it again; Xr and CountSheet log nothing for either
// pick.
TEST(StoreSelector, PickingShowsOrHidesTheNameBox) {
    struct Case {
        Kind kind;
        std::vector<std::string> customLines, presetLines;
    } cases[] = {
        {Kind::Edt, {"I 选择自定义门店名称，启用输入框"}, {"I 选择预设门店: 枫桥店"}},
        {Kind::Xr, {}, {}},
        {Kind::CountSheet, {}, {}},
        {Kind::Archive, {"I 选择自定义门店输入模式"}, {"I 选择预设门店：枫桥店"}},
    };
    for (const auto& c : cases) {
        Fixture f(c.kind);
        // The custom entry is the last one, e.g. 5 - 1 = 4 for Edt.
        int custom = static_cast<int>(f.selector.entries().size()) - 1;
        f.selector.pick(custom);
        NameBox box = f.selector.nameBox();
        EXPECT_TRUE(box.visible && box.enabled && box.focused && box.text.empty());
        EXPECT_EQ(box.background, NameBoxBackground::White);
        EXPECT_EQ(f.lines, c.customLines);

        f.lines.clear();
        // A name is typed before the preset pick so the test can see that the pick clears it, not
        // merely hides it.
        f.selector.typeName("新店");
        f.selector.pick(1);
        EXPECT_FALSE(f.selector.nameBox().visible);
        EXPECT_EQ(f.selector.nameBox().text, "");
        EXPECT_EQ(f.lines, c.presetLines);
        // Only the stocktaking windows disable and grey the hidden box.
        bool stocktake = c.kind != Kind::Archive;
        EXPECT_EQ(f.selector.nameBox().enabled, !stocktake);
        EXPECT_EQ(f.selector.nameBox().background == NameBoxBackground::ButtonFace, stocktake);
    }
}

// On Archive, focusing the name box moves the selector to its custom entry (index 2 of three) even
// over typed selector text; on Edt the same event leaves the first store selected.
TEST(StoreSelector, ArchiveNameBoxFocusSelectsTheCustomEntry) {
    Fixture f(Kind::Archive);
    f.selector.typeText("某店");
    f.selector.nameBoxFocusChanged(true);
    EXPECT_EQ(f.selector.text(), "自定义门店输入");
    EXPECT_EQ(f.selector.selectedIndex(), 2);
    Fixture edt(Kind::Edt);
    edt.selector.nameBoxFocusChanged(true);
    EXPECT_EQ(edt.selector.text(), "松林店");
}

// Pick selects an entry by its text, Type writes straight into the selector's own text, and Custom
// picks the last entry and types into the name box.
enum class Input { Pick, Type, Custom };

// A nullopt store means a refusal, which must log one error line and show one warning box. Custom
// names are trimmed ("  新店 " gives "新店"), but Edt keeps typed selector text as it is (" 新店" keeps
// its space). Archive refuses typed selector text even when it matches a preset.
TEST(StoreSelector, TakesTheStoreNameOrRefuses) {
    struct Case {
        const char* name;
        Kind kind;
        Input input;
        std::string text;
        std::optional<std::string> store;
        std::vector<std::string> lines;
        std::string boxTitle, boxText;  // empty: no box
    } cases[] = {
        {"edt preset",
         Kind::Edt,
         Input::Pick,
         "柳岸店",
         "柳岸店",
         {"I 使用预设门店名称: 柳岸店"},
         "",
         ""},
        {"edt typed text is used untrimmed",
         Kind::Edt,
         Input::Type,
         " 新店",
         " 新店",
         {"I 使用预设门店名称:  新店"},
         "",
         ""},
        {"edt custom trimmed",
         Kind::Edt,
         Input::Custom,
         "  新店 ",
         "新店",
         {"I 使用自定义门店名称: 新店"},
         "",
         ""},
        {"edt custom blanks only",
         Kind::Edt,
         Input::Custom,
         "   ",
         std::nullopt,
         {"E 自定义门店名称为空"},
         "输入错误",
         "请输入自定义门店名称！"},
        {"xr preset", Kind::Xr, Input::Pick, "石桥店", "石桥店", {"I 选择门店：石桥店"}, "", ""},
        {"xr custom", Kind::Xr, Input::Custom, " 北店", "北店", {"I 选择门店：北店"}, "", ""},
        {"countsheet custom empty",
         Kind::CountSheet,
         Input::Custom,
         "",
         std::nullopt,
         {"E 错误：未输入自定义门店名称"},
         "输入错误",
         "请输入自定义门店名称！"},
        {"countsheet typed",
         Kind::CountSheet,
         Input::Type,
         "南店",
         "南店",
         {"I 选择门店：南店"},
         "",
         ""},
        {"archive preset",
         Kind::Archive,
         Input::Pick,
         "枫桥店",
         "枫桥店",
         {"I 使用预设门店：枫桥店"},
         "",
         ""},
        {"archive custom",
         Kind::Archive,
         Input::Custom,
         " 东店 ",
         "东店",
         {"I 使用自定义门店名称：东店"},
         "",
         ""},
        {"archive custom empty",
         Kind::Archive,
         Input::Custom,
         " ",
         std::nullopt,
         {"E 错误：未输入自定义门店名称"},
         "提示",
         "请输入自定义门店名称！"},
        {"archive typed text selects nothing",
         Kind::Archive,
         Input::Type,
         "松林店",
         std::nullopt,
         {"E 错误：未选择门店"},
         "提示",
         "请选择门店！"},
        // An emptied selector names no store, as little as an empty custom name does.
        {"edt typed blank text",
         Kind::Edt,
         Input::Type,
         "  ",
         std::nullopt,
         {"E 未选择门店"},
         "提示",
         "请选择门店！"},
        {"xr typed empty text",
         Kind::Xr,
         Input::Type,
         "",
         std::nullopt,
         {"E 错误：未选择门店"},
         "提示",
         "请选择门店！"},
    };
    for (const auto& c : cases) {
        Fixture f(c.kind);
        const auto& entries = f.selector.entries();
        switch (c.input) {
            case Input::Pick:
                // The index is found by searching the entries; every Pick case names a listed
                // store, so the index is in range.
                f.selector.pick(static_cast<int>(std::find(entries.begin(), entries.end(), c.text) -
                                                 entries.begin()));
                break;
            case Input::Type:
                f.selector.typeText(c.text);
                break;
            case Input::Custom:
                f.selector.pick(static_cast<int>(entries.size()) - 1);
                // The box loses focus before typing, so the check below can show that a refusal
                // itself puts focus back on the name box.
                f.selector.nameBoxFocusChanged(false);
                f.selector.typeName(c.text);
                break;
        }
        // Drops the lines logged while picking and typing, so only `takeStoreName`'s own lines are
        // compared.
        f.lines.clear();
        EXPECT_EQ(f.selector.takeStoreName(f.dialogs), c.store) << c.name;
        EXPECT_EQ(f.lines, c.lines) << c.name;
        if (c.boxText.empty()) {
            EXPECT_TRUE(f.dialogs.boxes().empty()) << c.name;
            continue;
        }
        // A refusal shows exactly one box, always with the warning icon.
        ASSERT_EQ(f.dialogs.boxes().size(), 1u) << c.name;
        EXPECT_EQ(f.dialogs.last().icon, BoxIcon::Warning) << c.name;
        EXPECT_EQ(f.dialogs.last().title, c.boxTitle) << c.name;
        EXPECT_EQ(f.dialogs.last().text, c.boxText) << c.name;
        if (c.input == Input::Custom) {
            EXPECT_TRUE(f.selector.nameBox().focused) << c.name << ": focus goes to the name box";
        }
    }
}

// Each unsafe name is refused both by the static check and by `takeStoreName` for a custom name in
// Edt, Xr and Archive. The box title depends on the kind, and its text must list the forbidden
// characters.
TEST(StoreSelector, RefusesNamesThatCannotBeAFolderName) {
    // Format characters count as control characters: U+202E shows the folder name
    // reversed, U+200B and U+FEFF are invisible.
    const char* unsafe[] = {
        "..",   ".",     "a/b",  "a\\b",         "C:",           "a*",
        "a?",   "a\"b",  "a<b",  "a>b",          "a|b",          "a\tb",
        "a\nb", "a\x7F", "\x1F", "店\u202E.exe", "松\u200B林店", "\uFEFF松林店"};
    for (const char* name : unsafe) {
        EXPECT_FALSE(StoreSelector::isSafeFolderName(name)) << name;
        for (Kind kind : {Kind::Edt, Kind::Xr, Kind::Archive}) {
            Fixture f(kind);
            f.selector.pick(static_cast<int>(f.selector.entries().size()) - 1);
            f.selector.typeName(name);
            f.lines.clear();
            EXPECT_EQ(f.selector.takeStoreName(f.dialogs), std::nullopt) << name;
            ASSERT_EQ(f.dialogs.boxes().size(), 1u);
            EXPECT_EQ(f.dialogs.last().icon, BoxIcon::Warning);
            EXPECT_EQ(f.dialogs.last().title, kind == Kind::Archive ? "提示" : "输入错误");
            EXPECT_NE(f.dialogs.last().text.find("\\ / : * ? \" < > |"), std::string::npos);
            ASSERT_EQ(f.lines.size(), 1u);
            EXPECT_EQ(f.lines[0][0], 'E') << "refusal logged as an error";
        }
    }
    // Typed straight into the selector, too.
    Fixture f(Kind::Xr);
    // The same refusal applies to text typed into the selector rather than the name box.
    f.selector.typeText("../松林店");
    EXPECT_EQ(f.selector.takeStoreName(f.dialogs), std::nullopt);
    // Dots are refused only as a whole name ("." or ".."), so "..." and "x..y" pass; a full-width
    // colon passes where ':' is refused.
    for (const char* name : {"松林店", "松林店 (2)", "a.b", "...", "店：全角冒号", "x..y"})
        EXPECT_TRUE(StoreSelector::isSafeFolderName(name)) << name;
}

}  // namespace
}  // namespace tandorel::frame
