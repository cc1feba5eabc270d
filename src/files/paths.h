// Path names and file checks: the scan of a file-name operand (scan_file_name), DD names through
// the environment, the checks before a file is read or written (check_file_name), the directory of
// a new file (find_parent_directory) and the kind of an object (object_kind). The checks show their
// own messages; callers act on the result code.
#pragma once
#include "command/scan.h"

constexpr int kNameMax = 255;  // characters of a file name

// The names and options of LOAD and FILE as the last command left them; none at start.
struct FileOperands {
    char load_name[kNameMax + 1] = {};   // LOAD's file name
    char write_name[kNameMax + 1] = {};  // FILE's file name
    char parent_directory[1025] = {};    // directory found by find_parent_directory
    char dd_variable[36] = {};           // "DD_" and the DD name of the last resolution
    int multiple_option = 0;             // MULTIPLE: 0 none, 1 without, 2 with a string
};
extern FileOperands file_operands;

// Results of scan_file_name.
enum NameScan { kNamePlain = 0, kNameReported = 1, kNameMalformed = 2, kNameDD = 3 };
// Scans the name operand at pos into out (kNameMax + 1 bytes); moves pos onto the next
// operand or the separator and sets end when only blanks follow.
int scan_file_name(char*& pos, int& end, char* out);

// What scan_multiple read.
struct MultipleOperand {
    int outcome = 0;          // 0, or 1 after a refusal (message shown)
    int option = 0;           // 0 without MULTIPLE, 1 for MULTIPLE alone (also when the string
                              // after it was refused), 2 with a string
    ScannedString separator;  // with option 2: the string
};
struct Cmd;
// Reads MULTIPLE [/string/] after a name operand of kind `kind` (a DD name takes none).
MultipleOperand scan_multiple(Cmd& c, int kind);

// Resolves the DD name in `operand` ("(NAME)") through the variable DD_NAME: on success
// out holds the file name of the value and varms tells whether it asks for the VARMS
// format. Returns false after showing why not.
bool ddresolve(const char* operand, char* out, bool& varms);

// Results of object_kind: the object cannot be examined (errno kept), a regular file, a
// directory, anything else.
enum ObjectKind { kNoObject = 1, kRegular = 2, kDirectory = 3, kOther = 4 };
int object_kind(const char* name);

// Results of check_file_name.
enum NameCheck { kRefused = 0, kNew = 1, kExisting = 2, kUsableDir = 3 };
// Checks name for reading (mode 1) or writing (mode 0); expands a leading "~" in place.
int check_file_name(int mode, char* name);

// Leaves in file_operands.parent_directory the directory in which name lies or would lie; false
// (message shown) when the working directory cannot be determined.
bool find_parent_directory(const char* name);

// Shows the message for an errno of a failed examination by object_kind (t118, t117, t115,
// t116, t119, else "<prefix> errno = %d").
void show_stat_error(int err, const char* prefix);
// Shows a language-independent diagnostic such as "access 2 errno = 13".
void show_errno(const char* what, int err);
