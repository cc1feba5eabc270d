/*
 * Keeps a bounded history of lines and walks it backwards by a count that recording leaves alone
 * and retrieve_restart zeroes.
 */
#include "frontend/retrieve.h"

#include <new>
#include <utility>

#include "services/msg.h"

RetrieveState retrieve_state;

void retrieve_record(const std::string& line) {
    std::vector<std::string>& l = retrieve_state.lines;
    size_t n = line.find_last_not_of(' ');
    if (n == std::string::npos) return;
    try {
        std::string text = line.substr(0, n + 1);
        // Just the newest line is compared, so a repeat of an older one is stored again.
        if (!l.empty() && l.back() == text) return;
        if (l.size() >= kRetrieveLines) l.erase(l.begin());
        l.push_back(std::move(text));
    } catch (const std::bad_alloc&) {
        // Without memory the line is not kept: retrieve brings back an older one.
    }
}

const std::string* retrieve_older(int& why) {
    const std::vector<std::string>& l = retrieve_state.lines;
    if (l.empty()) {
        why = msg::retrieve_nothing;
        return nullptr;
    }
    if (retrieve_state.taken >= l.size()) {
        why = msg::retrieve_no_older;
        return nullptr;
    }
    why = 0;
    // With 3 lines and `taken` 0, successive calls give index 2, 1, 0; the pointer holds only
    // until the list next changes.
    return &l[l.size() - 1 - retrieve_state.taken++];
}

void retrieve_restart() { retrieve_state.taken = 0; }
