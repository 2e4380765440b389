// SPDX-License-Identifier: GPL-3.0-or-later

// Which characters keyboard layouts type alike, checked against the system's
// own layout data: the test presses each key through libxkbcommon's keyboard
// state, a different road from the module's reading of level tables.
#include "keyboard/layout_list.h"
#include "keyboard/typeable_codes.h"
#include "text/windows1252.h"

#include "support/child_process.h"
#include "support/files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <xkbcommon/xkbcommon.h>

using namespace keswold;
using namespace keswold::keyboard;
namespace fs = std::filesystem;

namespace {

// The typewriter keys and the space bar, by XKB name.
std::vector<std::string> mainBlockKeys() {
    std::vector<std::string> keys{"TLDE", "BKSL", "LSGT", "SPCE"};
    const auto row = [&](const char* prefix, int last) {
        for (int i = 1; i <= last; ++i)
            keys.push_back(std::string(prefix).append(i < 10 ? "0" : "").append(std::to_string(i)));
    };
    row("AE", 12);
    row("AD", 12);
    row("AC", 12);
    row("AB", 11);
    return keys;
}

std::optional<unsigned char> printableWindows1252(char32_t character) {
    const std::optional<unsigned char> code = windows1252OfUnicode(character);
    if (!code || *code < 32 || *code == 127 || !isAssignedInWindows1252(*code))
        return std::nullopt;
    return code;
}

using Context = std::unique_ptr<xkb_context, decltype(&xkb_context_unref)>;
using Keymap = std::unique_ptr<xkb_keymap, decltype(&xkb_keymap_unref)>;
using State = std::unique_ptr<xkb_state, decltype(&xkb_state_unref)>;

Context systemContext() {
    Context context(xkb_context_new(static_cast<xkb_context_flags>(
                        XKB_CONTEXT_NO_DEFAULT_INCLUDES | XKB_CONTEXT_NO_ENVIRONMENT_NAMES)),
                    xkb_context_unref);
    xkb_context_include_path_append(context.get(), KESWOLD_XKB_ROOT);
    return context;
}

Keymap compile(xkb_context* context, const char* layout, const char* variant) {
    const xkb_rule_names names{"evdev", "pc105", layout, variant, ""};
    return Keymap(xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS),
                  xkb_keymap_unref);
}

// For each code a layout types, the keys that type it: "AC01" alone or
// "AC01+Shift", found by pressing each key in a keyboard state.
using KeysOfCode = std::map<unsigned char, std::set<std::string>>;

KeysOfCode pressEveryKey(xkb_keymap* keymap) {
    KeysOfCode keys;
    const State state(xkb_state_new(keymap), xkb_state_unref);
    const xkb_mod_mask_t shift = 1u << xkb_keymap_mod_get_index(keymap, XKB_MOD_NAME_SHIFT);
    for (const std::string& name : mainBlockKeys()) {
        const xkb_keycode_t key = xkb_keymap_key_by_name(keymap, name.c_str());
        for (const xkb_mod_mask_t mods : {xkb_mod_mask_t{0}, shift}) {
            xkb_state_update_mask(state.get(), mods, 0, 0, 0, 0, 0);
            if (const auto code = printableWindows1252(xkb_state_key_get_utf32(state.get(), key)))
                keys[*code].insert(mods ? name + "+Shift" : name);
        }
    }
    return keys;
}

// The codes that every layout of `layouts` ({name, variant} pairs) has on the
// same keys with the same Shift state, and on no other.
std::set<unsigned char>
typedAlike(const std::vector<std::pair<const char*, const char*>>& layouts) {
    const Context context = systemContext();
    std::vector<KeysOfCode> each;
    for (const auto& [name, variant] : layouts) {
        const Keymap keymap = compile(context.get(), name, variant);
        EXPECT_TRUE(keymap) << name;
        if (keymap)
            each.push_back(pressEveryKey(keymap.get()));
    }
    std::set<unsigned char> alike;
    if (each.size() != layouts.size())
        return alike;
    for (const auto& [code, keys] : each.front()) {
        bool same = true;
        for (const KeysOfCode& other : each)
            same = same && other.contains(code) && other.at(code) == keys;
        if (same)
            alike.insert(code);
    }
    return alike;
}

std::set<unsigned char> setOf(const AllowedCodes& codes) {
    std::set<unsigned char> set;
    for (int code = 0; code < 256; ++code)
        if (codes[code])
            set.insert(static_cast<unsigned char>(code));
    return set;
}

std::set<unsigned char> setOf(std::string_view characters) {
    return {characters.begin(), characters.end()};
}

// The set as the list would show it, for messages.
std::string shown(const std::set<unsigned char>& codes) {
    std::string text;
    for (const unsigned char code : codes) {
        char utf8[3];
        text.append(utf8, utf8OfWindows1252(code, utf8));
    }
    return text;
}

std::set<unsigned char> typeable(std::string_view list) {
    const TypeableCodes result = typeableCodes(list);
    EXPECT_EQ(result.error, "") << list;
    return setOf(result.codes);
}

} // namespace

TEST(Typeable, AgreesWithPressingEveryKeyOfEachLayout) {
    const struct {
        const char* list;
        std::vector<std::pair<const char*, const char*>> layouts;
    } cases[] = {
        {.list = "us,de", .layouts = {{"us", ""}, {"de", ""}}},
        {.list = "us,fr", .layouts = {{"us", ""}, {"fr", ""}}},
        {.list = "de,ch", .layouts = {{"de", ""}, {"ch", ""}}},
        {.list = "us,de,fr", .layouts = {{"us", ""}, {"de", ""}, {"fr", ""}}},
        {.list = "gb,us", .layouts = {{"gb", ""}, {"us", ""}}},
        {.list = "us, de(nodeadkeys)", .layouts = {{"us", ""}, {"de", "nodeadkeys"}}},
        {.list = "fr(bepo),fr", .layouts = {{"fr", "bepo"}, {"fr", ""}}},
        {.list = "de", .layouts = {{"de", ""}}},
        {.list = "us,us", .layouts = {{"us", ""}}},
    };
    for (const auto& c : cases) {
        const std::set<unsigned char> expected = typedAlike(c.layouts);
        EXPECT_FALSE(expected.empty()) << c.list;
        EXPECT_EQ(shown(typeable(c.list)), shown(expected)) << c.list;
    }
}

// Written out and checked against the keycaps by hand.
TEST(Typeable, UsWithGermanOrFrenchKeepsWhatTheKeycapsShare) {
    // German swaps y and z and moves most marks; '<' and '>' go too, since
    // US has them both on its extra key and on comma and full stop.
    EXPECT_EQ(shown(typeable("us,de")),
              shown(setOf(" !$%,.0123456789ABCDEFGHIJKLMNOPQRSTUVWXabcdefghijklmnopqrstuvwx")));
    // French needs Shift for every digit, swaps a/q and w/z, and moves m.
    EXPECT_EQ(shown(typeable("us,fr")),
              shown(setOf(" +=BCDEFGHIJKLNOPRSTUVXYbcdefghijklnoprstuvxy~")));
    // One layout alone: what a German keyboard types without AltGr, among
    // them its own letters, and no dead key (^ and ` are dead there).
    const std::set<unsigned char> german = typeable("de");
    for (const unsigned char code : setOf("\xC4\xD6\xDC\xE4\xF6\xFC\xDF\xA7\xB0yzYZ#<>"))
        EXPECT_TRUE(german.contains(code)) << int(code);
    for (const unsigned char code : setOf("^`@{}[]\\|~\x80\xB5"))
        EXPECT_FALSE(german.contains(code)) << int(code);
}

TEST(Typeable, NeverKeepsControlCodes) {
    // Return, Tab, Backspace and Escape are not in the main block, but a
    // layout may put a control on one of its keys; none may come through.
    for (const char* list : {"us", "de", "fr(bepo)", "us(dvorak)"}) {
        const std::set<unsigned char> codes = typeable(list);
        for (int code = 0; code < 32; ++code)
            EXPECT_FALSE(codes.contains(static_cast<unsigned char>(code))) << list;
        EXPECT_FALSE(codes.contains(127)) << list;
    }
}

TEST(Typeable, BadListsAreRefusedInOneLine) {
    const struct {
        const char* list;
        const char* error;
    } cases[] = {
        {.list = "", .error = "no keyboard layout given (write them as us,de)"},
        {.list = " ", .error = "no keyboard layout given (write them as us,de)"},
        {.list = "us,", .error = "an empty entry in the layout list 'us,'"},
        {.list = ",us", .error = "an empty entry in the layout list ',us'"},
        {.list = "us,,de", .error = "an empty entry in the layout list 'us,,de'"},
        {.list = "de(",
         .error = "'de(' is not a keyboard layout: write a name, or a name and a variant as "
                  "de(nodeadkeys)"},
        {.list = "us,de()",
         .error = "'de()' is not a keyboard layout: write a name, or a name and a variant as "
                  "de(nodeadkeys)"},
        {.list = "(nodeadkeys)",
         .error = "'(nodeadkeys)' is not a keyboard layout: write a name, or a name and a "
                  "variant as de(nodeadkeys)"},
        {.list = "us de",
         .error = "'us de' is not a keyboard layout: write a name, or a name and a variant as "
                  "de(nodeadkeys)"},
        {.list = "../us",
         .error = "'../us' is not a keyboard layout: write a name, or a name and a variant as "
                  "de(nodeadkeys)"},
        {.list = "us,xx", .error = "unknown keyboard layout 'xx'"},
        {.list = "US", .error = "unknown keyboard layout 'US'"},
        // Parts of layouts that would compile as if they were one.
        {.list = "pc", .error = "unknown keyboard layout 'pc'"},
        {.list = "level3", .error = "unknown keyboard layout 'level3'"},
        {.list = "de(foo),us", .error = "the keyboard layout 'de' has no variant 'foo'"},
        {.list = "us(nodeadkeys)", .error = "the keyboard layout 'us' has no variant 'nodeadkeys'"},
    };
    for (const auto& c : cases) {
        const TypeableCodes result = typeableCodes(c.list);
        EXPECT_EQ(result.error, c.error) << c.list;
        EXPECT_FALSE(result.dataUnreadable) << c.list;
        EXPECT_EQ(setOf(result.codes), std::set<unsigned char>{}) << c.list;
    }
}

TEST(LayoutList, ReadsNamesAndVariants) {
    const LayoutList list = parseLayoutList(" us ,de(nodeadkeys),\tfr(bepo_afnor) ");
    ASSERT_EQ(list.error, "");
    ASSERT_EQ(list.layouts.size(), 3u);
    EXPECT_EQ(layoutText(list.layouts[0]), "us");
    EXPECT_EQ(list.layouts[1].name, "de");
    EXPECT_EQ(list.layouts[1].variant, "nodeadkeys");
    EXPECT_EQ(layoutText(list.layouts[2]), "fr(bepo_afnor)");
}

// A user's own XKB files and XKB_* variables change what libxkbcommon reads
// by default; the codes must come from the system's data all the same.
TEST(Typeable, UsersOwnLayoutFilesAndVariablesChangeNothing) {
    const std::string before = shown(typeable("us,de"));

    const keswold::testing::ScratchFolder scratch("keswold-xkb-home");
    ASSERT_FALSE(scratch.path().empty());
    const fs::path& home = scratch.path();
    // A "us" whose a and q are swapped, where the default include paths look.
    for (const fs::path& dir : {home / ".xkb", home / ".config/xkb"}) {
        fs::create_directories(dir / "symbols");
        ASSERT_TRUE(keswold::testing::writeWholeFile((dir / "symbols/us").string(),
                                                     "default xkb_symbols \"basic\" {\n"
                                                     "    key <AC01> { [ q, Q ] };\n"
                                                     "    key <AD01> { [ a, A ] };\n"
                                                     "};\n"));
    }
    // In a child, so that the variables stay out of the other tests. (The
    // child also ends without a leak check: libxkbcommon 1.5's default
    // include paths leak a little for each folder in which they miss a file.)
    const auto after = keswold::testing::runInChild(
        [&] {
            return setenv("HOME", home.c_str(), 1) == 0 &&
                   setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1) == 0 &&
                   setenv("XKB_DEFAULT_RULES", "base", 1) == 0 &&
                   setenv("XKB_DEFAULT_MODEL", "pc104", 1) == 0 &&
                   setenv("XKB_DEFAULT_LAYOUT", "fr", 1) == 0 &&
                   setenv("XKB_DEFAULT_VARIANT", "bepo", 1) == 0 &&
                   setenv("XKB_DEFAULT_OPTIONS", "ctrl:swapcaps", 1) == 0;
        },
        [] {
            // The fixture bites: libxkbcommon's defaults read the user's "us".
            const Context defaults(xkb_context_new(XKB_CONTEXT_NO_FLAGS), xkb_context_unref);
            xkb_context_set_log_level(defaults.get(), XKB_LOG_LEVEL_CRITICAL);
            const Keymap users = compile(defaults.get(), "us", "");
            if (!users || !pressEveryKey(users.get())['q'].contains("AC01"))
                return std::string("the user's own \"us\" was not read");
            // No unknown name falls back on the variables either.
            const std::string unknown = typeableCodes("xx").error;
            return shown(typeable("us,de")) + " / " + unknown;
        });
    EXPECT_EQ(after, before + " / unknown keyboard layout 'xx'");
}
