#include "window_fixture.h"

#include "ui/byte_text.h"

#include <QAccessible>
#include <QApplication>
#include <QMetaEnum>

#include <map>

namespace {

struct Spoken {
    QString name;
    QAccessible::Role role;
    QString description;
};

void PrintTo(const Spoken& s, std::ostream* out) {
    *out << '"' << s.name.toStdString() << "\" "
         << QMetaEnum::fromType<QAccessible::Role>().valueToKey(s.role) << " \""
         << s.description.toStdString() << '"';
}

bool operator==(const Spoken& a, const Spoken& b) {
    return a.name == b.name && a.role == b.role && a.description == b.description;
}

// Everything below `iface` that a reader's user can put the focus on, by the
// object name of its widget.
void collectFocusable(QAccessibleInterface* iface, std::map<QString, Spoken>& found) {
    if (iface->state().focusable && iface->object())
        found[iface->object()->objectName()] = {iface->text(QAccessible::Name), iface->role(),
                                                iface->text(QAccessible::Description)};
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
    collectFocusable(QAccessible::queryAccessibleInterface(window.get()), found);
    EXPECT_EQ(found, expected);

    // The walk reached every widget that takes the focus.
    for (const QWidget* widget : window->findChildren<QWidget*>()) {
        if (widget->focusPolicy() != Qt::NoFocus && !widget->objectName().isEmpty()) {
            EXPECT_TRUE(found.count(widget->objectName()))
                << widget->objectName().toStdString() << " is missing from the tree";
        }
    }
}

TEST_F(AccessibilityTest, FramesAndLabelsNameWhatTheyHold) {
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
        for (const auto& [iface, relation] :
             QAccessible::queryAccessibleInterface(control(field))->relations(QAccessible::Label))
            labels << iface->text(QAccessible::Name);
        EXPECT_EQ(labels, QStringList({label, "Options"})) << field;
    }
}

TEST_F(AccessibilityTest, EntriesAreReadAsTheirCharacters) {
    // Every byte but 255 can be drawn, so a seeded batch of the longest
    // passwords is sure to hold control codes and spaces.
    click("chkAllChars");
    control<QRadioButton>("optSeed")->click();
    field("txtSeed")->setText("7");
    type("txtLength", "99");
    click("cmdGenerate");
    ASSERT_EQ(passwords().size(), 10u);

    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(control("lstPasswords"));
    ASSERT_EQ(list->childCount(), 10);
    int named = 0;
    for (int row = 0; row < 10; ++row) {
        QAccessibleInterface* entry = list->child(row);
        EXPECT_EQ(entry->role(), QAccessible::ListItem);
        const QString spoken = entry->text(QAccessible::Name);
        EXPECT_EQ(spoken, keswold::spokenText(passwords()[row])) << row;
        for (const QChar c : spoken) {
            EXPECT_TRUE(c.isPrint()) << row << ": U+" << std::hex << int(c.unicode());
            EXPECT_FALSE(c >= QChar(0x2400) && c <= QChar(0x2426)) << "a control picture";
        }
        named += static_cast<int>(spoken.count(" null")) + static_cast<int>(spoken.count("tab"));
    }
    EXPECT_GT(named, 0);
}
