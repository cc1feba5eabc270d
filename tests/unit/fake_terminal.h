// A terminal in memory for tests of the screen: a grid of rows with the standout cells,
// a queue of keys to read, and a count of the characters written.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "frontend/terminal.h"

class FakeTerminal : public Terminal {
   public:
    FakeTerminal(int lines, int cols) { resize(lines, cols); }
    void resize(int lines, int cols) {
        lines_ = lines;
        cols_ = cols;
        grid.assign(static_cast<size_t>(lines), std::string(static_cast<size_t>(cols), ' '));
        bold.assign(static_cast<size_t>(lines), std::string(static_cast<size_t>(cols), ' '));
    }

    bool start() override {
        started = usable;
        return usable;
    }
    void stop() override { started = false; }
    int lines() override { return lines_; }
    int cols() override { return cols_; }
    void modes() override { moded = true; }
    std::string reset_sequence() override { return "\033[0m"; }
    void move(int r, int c) override {
        row = r;
        col = c;
    }
    void put(const char* s, int n) override {
        for (int i = 0; i < n && s[i]; ++i) put_char(s[i]);
    }
    void put_char(char ch) override {
        ++written;
        if (row < 0 || row >= lines_ || col < 0 || col >= cols_) return;
        grid[row][col] = ch;
        bold[row][col] = standing_out ? '#' : ' ';
        if (++col == cols_ && row < lines_ - 1) {
            col = 0;
            ++row;
        }
    }
    void insert_char(char ch) override {
        ++written;
        std::string& line = grid[row];
        line.insert(line.begin() + col, ch);
        line.pop_back();
    }
    void delete_char() override {
        std::string& line = grid[row];
        line.erase(line.begin() + col);
        line.push_back(' ');
    }
    void clear_to_bottom() override {
        for (int r = row; r < lines_; ++r)
            for (int c = (r == row ? col : 0); c < cols_; ++c) grid[r][c] = ' ';
    }
    void refresh() override { ++refreshes; }
    int get_key() override {
        if (keys.empty()) return key::kErr;
        int k = keys.front();
        keys.pop_front();
        return k;
    }
    void standout(bool on) override { standing_out = on; }
    void beep() override { ++beeps; }

    // Queues the characters of text as keys.
    void type(const std::string& text) {
        for (unsigned char ch : text) keys.push_back(ch);
    }
    // Row r with its trailing blanks removed.
    std::string line(int r) const {
        std::string s = grid[static_cast<size_t>(r)];
        while (!s.empty() && s.back() == ' ') s.pop_back();
        return s;
    }

    std::vector<std::string> grid;
    std::vector<std::string> bold;  // '#' where a cell was written in standout
    std::deque<int> keys;
    int row = 0, col = 0;
    bool usable = true;  // false: the terminal type is unknown
    bool started = false;
    bool moded = false;
    bool standing_out = false;
    long written = 0;
    int refreshes = 0;
    int beeps = 0;

   private:
    int lines_ = 0, cols_ = 0;
};
