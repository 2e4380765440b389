// SPDX-License-Identifier: GPL-3.0-or-later

// What a screen reader finds in the main window: every control named and
// described, frames and labels tied to what they hold, entries read aloud.
#include "support/window_fixture.h"

#include <QAccessible>
#include <QApplication>
#include <QMetaEnum>

#include <map>

using namespace std::literals;

namespace {

// The three texts a screen reader takes from one focusable object. They are compared together, so
// a change to any one of them makes the map comparison fail.
struct Spoken {
    QString name;
    QAccessible::Role role;
    QString description;
};

// Lets GoogleTest print a Spoken in a failed expectation as the quoted name, the role's enum key
// and the quoted description, rather than as raw bytes.
void PrintTo(const Spoken& s, std::ostream* out) {
    *out << '"' << s.name.toStdString() << "\" "
         << QMetaEnum::fromType<QAccessible::Role>().valueToKey(s.role) << " \""
         << s.description.toStdString() << '"';
}

// EXPECT_EQ on two std::map<QString, Spoken> compares the values pair by pair, so it needs this.
// Two entries are equal only when name, role and description all match.
bool operator==(const Spoken& a, const Spoken& b) {
    return a.name == b.name && a.role == b.role && a.description == b.description;
}

// Everything below `iface` that a reader's user can put the focus on, by the
// object name of its widget.
void collectFocusable(QAccessibleInterface* iface, std::map<QString, Spoken>& found) {
    // Only nodes backed by an object are recorded, keyed by its objectName. If two focusable
    // widgets shared a name, the map would keep only the one visited last.
    if (iface->state().focusable && iface->object())
        found[iface->object()->objectName()] = {iface->text(QAccessible::Name), iface->role(),
                                                iface->text(QAccessible::Description)};
    // Depth first through every child. ASSERT_NE inside a void helper returns from this call only,
    // so a null child ends this branch but still marks the test failed.
    for (int i = 0; i < iface->childCount(); ++i) {
        QAccessibleInterface* child = iface->child(i);
        ASSERT_NE(child, nullptr);
        // Entries of the list are the list's own business: see below.
        if (child->role() != QAccessible::ListItem)
            collectFocusable(child, found);
    }
}

} // namespace

using AccessibilityTest = WindowTest;

// Checks every focusable control against one fixed table. It then checks from the widget side, so
// a focusable widget missing from the accessibility tree fails even if the table also leaves it
// out.
TEST_F(AccessibilityTest, EveryFocusableControlSaysWhatItIs) {
    using R = QAccessible::Role;
    const std::map<QString, Spoken> expected = {
        {"Picture1", {"Dunmarrow Keswold banner", R::Graphic, "Dunmarrow Keswold 2001 v2.0"}},
        {"chkAllChars", {"Use All", R::CheckBox, "Use All Characters"}},
        {"chkNumeric", {"Numeric", R::CheckBox, "Use Numbers"}},
        {"chkExtended", {"Extended", R::CheckBox, "Use Extended Characters"}},
        {"chkSymbols", {"Symbols", R::CheckBox, "Use Symbols"}},
        {"chkLower", {"Lowercase", R::CheckBox, "Use Lowercase Letters"}},
        {"chkUpper", {"Uppercase", R::CheckBox, "Use Uppercase Letters"}},
        {"txtTotalPasswords", {"Passwords", R::EditableText, "Number of passwords to generate"}},
        {"txtSeed", {"Seed", R::EditableText, "Seed number"}},
        {"optSeed",
         {"Seed", R::RadioButton, "Generate random numbers based on a number you select"}},
        {"optTimer", {"Timer", R::RadioButton, "Use timer to generate randomized numbers"}},
        {"txtLength", {"Length", R::EditableText, "Length (in bytes) of passwords"}},
        {"lstPasswords", {"Generated passwords", R::List, "Generated Passwords"}},
        {"cmdGenerate", {"Generate", R::PushButton, "Generate passwords"}},
        {"Command1", {"Save", R::PushButton, "Save passwords to file"}},
    };

    std::map<QString, Spoken> found;
    // The walk starts at the main window's own interface, so it covers only what hangs below it.
    collectFocusable(QAccessible::queryAccessibleInterface(window.get()), found);
    // Fails on any extra, missing or differing entry, and PrintTo shows each of them.
    EXPECT_EQ(found, expected);

    // The walk reached every widget that takes the focus.
    for (const QWidget* widget : window->findChildren<QWidget*>()) {
        // Any focus policy other than NoFocus counts. Unnamed widgets are skipped because the walk
        // keys its map by objectName and could not have recorded them under a usable name.
        if (widget->focusPolicy() != Qt::NoFocus && !widget->objectName().isEmpty()) {
            EXPECT_TRUE(found.count(widget->objectName()))
                << widget->objectName().toStdString() << " is missing from the tree";
        }
    }
}

TEST_F(AccessibilityTest, FramesAndLabelsNameWhatTheyHold) {
    // Each frame must appear as a Grouping whose accessible name is its title.
    for (const auto& [frame, name] :
         {std::pair{"fraPasswords", "Passwords"}, std::pair{"fraUse", "Characters"},
          std::pair{"fraOptions", "Options"}}) {
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(control(frame));
        EXPECT_EQ(iface->role(), QAccessible::Grouping) << frame;
        EXPECT_EQ(iface->text(QAccessible::Name), name) << frame;
    }
    // A field is labelled by its caption, and (as Qt has it) by its frame.
    for (const auto& [field, label] :
         {std::pair{"txtLength", "Length:"}, std::pair{"txtTotalPasswords", "Passwords:"}}) {
        QStringList labels;
        // relations() gives pairs of the related interface and the relation flags, and only the
        // names are kept. The comparison below is order-sensitive, so the caption must come before
        // the frame.
        for (const auto& [iface, relation] :
             QAccessible::queryAccessibleInterface(control(field))->relations(QAccessible::Label))
            labels << iface->text(QAccessible::Name);
        EXPECT_EQ(labels, QStringList({label, "Options"})) << field;
    }
}

// The expected rows below hold only for the exact settings made after them. Any change to the
// generator's draw from a seed changes them.
TEST_F(AccessibilityTest, EntriesAreReadAsTheirCharacters) {
    // Every byte but 255 can be drawn, so a seeded batch of the longest
    // passwords is sure to hold control codes and spaces; each is read by its
    // name, every other byte as its Windows-1252 character.
    const QString spokenRows[] = {
        utf16(u"\u00ABx\u00E5\u00BB\u00D1\u0178\u00E7 device control two Z\u0192\u00EC\u00B7"
              u"p device control three : escape 80\u201D vertical tab \u00FA line feed "
              u"\u00FC negative acknowledge shift out \u00EC\u00EE\u00D0$\u00B0\u00C3\u00E4"
              u"\u00F4\u00C9\u00D1\u0152k\u00BC\u00F7\u00DD\u01538 device control three"
              u" U bell \u00D8 cancel \u00AB6_\u00F1\u203AP\u00C7\u00FE8\u017D\u00C7^\u00C4"
              u" data link escape \u00AFW\u2020o\u00D7\u00F6\u00D4B\u00DCM\u00BA\u00AAa"
              u";\u2021\u00C1H\u00CD\u00B4Z.J\u2039H\u00B9\u2021X record separator v\u00FA"
              u"Zx\u2021\u00F0 delete p\u00EF\u00BD"sv),
        utf16(u"\u00DB&\u00B7' start of text end of transmission >|\u201D\u201C form fe"
              u"ed vHM\u00FE\u00A1\u201A acknowledge \u00CEg;:~\u00B6 start of heading "
              u"us null :\u2021^z\u017D negative acknowledge { shift in n\u00EA)\u00B8\\"
              u"9V3\u0161\u0192\u00EBb\u00A1\u00F71'\u00CC enquiry \u00D7Sah2 soft hyph"
              u"en \u0153\u00FBO\u00D2\u2021 backspace W\u00D0l\\\"\u00AB\u00E9\u2021 d"
              u"evice control three \u00F1Mv\u00F8 shift out '\u00D2\u2030\u00B4 end of"
              u" transmission fF\u2013hE+H\u00D2 file separator \u201C\u00A6\u00E6\u00B5"
              u"Q"sv),
        utf16(u"\"\u00E84 line feed ''A\u2026 line feed 6T start of heading space \u00B3"
              u" device control one \u00EAH\u00B1G\u00BC/\u00DABm\u00C1\u00DC device co"
              u"ntrol string \u00B9?P\u2026Z=\u00EF\u00A1#\u00BFw}\u20199\u00C3\u0161IO"
              u"\u0152f`\u00E8)vb\u2019#!\u00AC^1\u00EC\u00CE\u20AC\u0192\u00EDI\u00B8Z"
              u"\u00D40\u00FE\u00D7\u00F6\u00A77\u201E no-break space q1\u00CB device c"
              u"ontrol four Gcx\u00DD\u00EF)\u00F4\u0192\u20AC\u00B1\u00D4\u00F4S\u00AB"
              u"\u00AC\u00F3\u00F7\u2039a\u00C5"sv),
    };
    // All characters, seed 7, length 99 and a count of 3 fix the batch, so the spoken text can be
    // written out in advance.
    click("chkAllChars");
    control<QRadioButton>("optSeed")->click();
    field("txtSeed")->setText("7");
    type("txtLength", "99");
    type("txtTotalPasswords", "3");
    click("cmdGenerate");
    // Stops here, before the rows are indexed, if generating did not give three entries.
    ASSERT_EQ(passwords().size(), 3u);

    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(control("lstPasswords"));
    // The list's accessible children are its rows, one for each generated password.
    ASSERT_EQ(list->childCount(), 3);
    int named = 0;
    for (int row = 0; row < 3; ++row) {
        QAccessibleInterface* entry = list->child(row);
        EXPECT_EQ(entry->role(), QAccessible::ListItem);
        const QString spoken = entry->text(QAccessible::Name);
        EXPECT_EQ(spoken, spokenRows[row]) << row;
        // Every spoken character must be printable, and none may come from the control-picture
        // block U+2400 to U+2426. Control codes must be read as names instead.
        for (const QChar c : spoken) {
            EXPECT_TRUE(c.isPrint()) << row << ": U+" << std::hex << int(c.unicode());
            EXPECT_FALSE(c >= QChar(0x2400) && c <= QChar(0x2426)) << "a control picture";
        }
        // Counts names of control codes in the spoken text. "tab" also matches inside "vertical
        // tab", which still counts as a code read by name.
        named += static_cast<int>(spoken.count(" null")) + static_cast<int>(spoken.count("tab"));
    }
    // At least one control code must have been read by name, or the naming went untested.
    EXPECT_GT(named, 0);
}
