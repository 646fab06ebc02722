/*
 * Turns key-script text into a list of Key values in one left-to-right pass. Plain characters
 * become typed keys, prefixes and braces become virtual-key presses found in a fixed table, and a
 * brace item containing a space is read as a pointer action. Pointer details go into a second
 * list, and the key list holds a marker with the index, so both lists must be kept together.
 */
#include "app/keyscript.h"

#include <cstdint>
#include <cstdio>

namespace {

struct Named {
    const char16_t* name;
    int vk;
};

const Named kNames[] = {
    {u"ENTER", 13}, {u"ESC", 27},  {u"TAB", 9},   {u"UP", 38},    {u"DOWN", 40},  {u"BS", 8},
    {u"DEL", 46},   {u"END", 35},  {u"HOME", 36}, {u"PGUP", 33},  {u"PGDN", 34},  {u"LEFT", 37},
    {u"RIGHT", 39}, {u"F1", 112},  {u"F2", 113},  {u"F3", 114},   {u"F4", 115},   {u"F5", 116},
    {u"F6", 117},   {u"F7", 118},  {u"F8", 119},  {u"F9", 120},   {u"F10", 121},  {u"F11", 122},
    {u"F12", 123},  {u"WAIT", -5},
};

// The match is exact and case-sensitive, so "{enter}" is unknown. 0 means not found, so no table
// row may use 0 as its code.
int named_vk(std::u16string_view name) {
    for (const auto& n : kNames)
        if (name == n.name) return n.vk;
    return 0;
}

// Only a to z change. Without this "^t" would carry 116, the table's code for F5, instead of 84.
char16_t upper(char16_t c) { return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c; }

Key typed(char16_t c) {
    Key k;
    k.ch = c;
    return k;
}

// "CLICK 10 20", "DCLICK 10 20" or "WHEEL -2" read into a pointer item.
bool pointer_item(std::u16string_view name, ScriptPointer& item) {
    std::string text(name.begin(), name.end());
    // The copy above cuts each unit to a byte, so U+0131 would pass as the digit "1"; wider
    // characters are refused here.
    for (char16_t c : name)
        if (c > 0x7f) return false;
    char word[8] = {};
    int a = 0, b = 0, used = 0;
    // %n stores the length read and is not counted in the result. "CLICK 10 20 5" reads 11 of 13
    // characters and is refused.
    if (std::sscanf(text.c_str(), "%7s %d %d%n", word, &a, &b, &used) == 3 && used == static_cast<int>(text.size())) {
        if (std::string(word) == "CLICK") item.kind = ScriptPointer::Click;
        else if (std::string(word) == "DCLICK") item.kind = ScriptPointer::DoubleClick;
        else return false;
        if (a < 0 || b < 0 || a > 100000 || b > 100000) return false;
        item.x = a;
        item.y = b;
        return true;
    }
    used = 0;
    if (std::sscanf(text.c_str(), "%7s %d%n", word, &a, &used) == 2 && used == static_cast<int>(text.size()) &&
        std::string(word) == "WHEEL" && a >= -100 && a <= 100) {
        item.kind = ScriptPointer::Wheel;
        item.notches = a;
        return true;
    }
    return false;
}

}  // namespace

void parse_key_script(std::u16string_view all, std::vector<Key>& out, std::vector<ScriptPointer>* pointers) {
    // Line breaks are skipped everywhere.
    std::u16string text;
    for (char16_t c : all)
        if (c != u'\r' && c != u'\n') text += c;

    size_t i = 0, n = text.size();
    while (i < n) {
        char16_t c = text[i];
        bool ctrl = false, alt = false, shift = false;
        if ((c == u'^' || c == u'%') && i + 1 < n) {
            // Ctrl and Alt together ("^%t", "%^{F4}") make one key with both.
            while ((c == u'^' || c == u'%') && i + 1 < n) {
                ctrl = ctrl || c == u'^';
                alt = alt || c == u'%';
                ++i;
                c = text[i];
            }
            // Shift counts only before a brace: "^+a" gives Ctrl with "+", then a typed "a".
            if (c == u'+' && i + 1 < n && text[i + 1] == u'{') {
                shift = true;
                ++i;
                c = text[i];
            }
            if (c != u'{') {
                Key k;
                k.vk = upper(c);
                k.ctrl = ctrl;
                k.alt = alt;
                out.push_back(k);
                ++i;
                continue;
            }
        } else if (c == u'+' && i + 1 < n && text[i + 1] == u'{') {
            shift = true;
            ++i;
            c = text[i];
        }
        if (c == u'{') {
            // The name runs to the first "}" from the second character after
            // the "{", so "{}}" names "}".
            size_t close = i + 2 <= n ? text.find(u'}', i + 2) : std::u16string::npos;
            // Keys already appended stay in the list.
            if (close == std::u16string::npos) return;
            std::u16string_view name(text.data() + i + 1, close - i - 1);
            // Moved past the "}" before any branch, so a skipped item cannot stall the loop.
            i = close + 1;
            if (name.size() == 1 && !ctrl && !alt) {
                out.push_back(typed(name[0]));  // literal, Shift not added
                continue;
            }
            if (name.find(u' ') != std::u16string_view::npos) {
                ScriptPointer item;
                // The index travels in the 16-bit ch, so the list stops growing at 65535 items.
                if (pointers && !ctrl && !alt && !shift && pointer_item(name, item) && pointers->size() < 0xFFFF) {
                    Key k;
                    k.vk = kScriptPointer;
                    // Taken before the push, the size is the new item's index.
                    k.ch = static_cast<char16_t>(pointers->size());
                    pointers->push_back(item);
                    out.push_back(k);
                }
                continue;
            }
            int vk = named_vk(name);
            if (vk == 0) continue;  // unknown name: skipped
            out.push_back(key_of(vk, ctrl, alt, shift));
            continue;
        }
        out.push_back(typed(c));
        ++i;
    }
}
