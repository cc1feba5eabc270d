/*
 * Finds a topic in the help text of the current language and shows its body line by line. cmd_help
 * turns the operand into a key of "#" and the topic name, help_topic picks the language, and
 * show_topic searches the block, whose lines all have the same width. A key that matches no line
 * comes back as 1 and is refused as a wrong parameter.
 */
#include "services/help.h"

#include <cstring>
#include <string>

#include "command/cmd.h"
#include "frontend/display.h"
#include "services/helptext.h"
#include "services/messages.h"
#include "services/utf8.h"

namespace {

constexpr size_t kKeySize = 10;  // "#", at most 8 letters, NUL

// Shows the body of the first topic whose line begins with key[0..len): every line up to
// the next topic line, in 80 columns. 1 when no line begins with the key.
int show_topic(const HelpBlock& block, const char* key, size_t len) {
    const size_t width = static_cast<size_t>(block.width);
    int line = 0;
    // Only len bytes are compared, so a shortened name finds the first topic in text order that
    // begins with it.
    while (line < block.lines &&
           std::memcmp(block.text + static_cast<size_t>(line) * width, key, len) != 0)
        ++line;
    if (line == block.lines) return 1;
    char shown[81];
    std::memset(shown, ' ', 80);
    shown[80] = '\0';
    for (++line; line < block.lines; ++line) {
        const char* text = block.text + static_cast<size_t>(line) * width;
        if (text[0] == '#') break;
        // In a block narrower than 80 columns the blanks set above stay at the end of the line.
        std::memcpy(shown, text, width < 80 ? width : 80);
        if (&block == &help_german) {
            std::string converted;
            show_message(latin1_for_terminal(shown, converted));
        } else {
            show_message(shown);
        }
    }
    return 0;
}

}  // namespace

int show_english_help(const char* key, size_t len) { return show_topic(help_english, key, len); }

int show_german_help(const char* key, size_t len) {
    return show_topic(messages.language == 0 ? help_german_ascii : help_german, key, len);
}

int help_topic(const char* key, size_t len) {
    return messages.language == 2 ? show_english_help(key, len) : show_german_help(key, len);
}

int cmd_help(Cmd& c) {
    char key[kKeySize] = "# ";
    size_t len = 2;  // "#" and a blank: the overview
    if (!at_command_end(c)) {
        char* p = c.pos;
        if (is_letter(*p)) {
            while (is_letter(*p)) ++p;
            len = static_cast<size_t>(p - c.pos);
            // Checked before the copy below: 8 letters fill key[1] to key[8] and leave the NUL in
            // key[9].
            if (len > kKeySize - 2) return refuse(msg::wrong_parameter);
            upcase(c.pos, len);
        } else if (*p != '\0' && std::strchr("+-&_", *p) != nullptr) {
            len = 1;
            ++p;
        } else {
            return refuse(msg::wrong_parameter);
        }
        // "HELP ch" gives the key "#CH" and, with the "#" counted, len 3.
        std::memcpy(key + 1, c.pos, len);
        ++len;
        c.pos = skip_blanks(p, c.end);
        if (cmd_endcheck(c)) return kCmdFailed;
    }
    if (help_topic(key, len) != 0) return refuse(msg::wrong_parameter);
    return kCmdDone;
}
