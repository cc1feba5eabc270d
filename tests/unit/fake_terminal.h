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
        cells.assign(static_cast<size_t>(lines),
                     std::vector<std::string>(static_cast<size_t>(cols), std::string(1, ' ')));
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
    void put_char(char ch) override { put_cell(std::string(1, ch), ch, 1); }
    // A character of 1 or 2 cells: its bytes go into its first cell, the cell right of a
    // wide one is its right half (no bytes of its own); grid shows '%' in both. Text of
    // no cells (combining marks) joins the cell before the cursor, as a terminal does.
    void put_text(const char* s, int n, int width) override {
        if (width == 0) {
            ++written;
            if (row >= 0 && row < lines_ && col > 0 && col <= cols_)
                cells[row][col - 1].append(s, static_cast<size_t>(n));
            return;
        }
        put_cell(std::string(s, static_cast<size_t>(n)), '%', width);
    }
    void insert_char(char ch) override {
        ++written;
        std::string& line = grid[row];
        line.insert(line.begin() + col, ch);
        line.pop_back();
        std::vector<std::string>& c = cells[row];
        c.insert(c.begin() + col, std::string(1, ch));
        c.pop_back();
    }
    void delete_char() override {
        std::string& line = grid[row];
        line.erase(line.begin() + col);
        line.push_back(' ');
        std::vector<std::string>& c = cells[row];
        c.erase(c.begin() + col);
        c.push_back(" ");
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
    // Row r as the bytes of its cells' characters, trailing blanks removed.
    std::string text(int r) const {
        std::string s;
        for (const std::string& c : cells[static_cast<size_t>(r)]) s += c;
        while (!s.empty() && s.back() == ' ') s.pop_back();
        return s;
    }

    std::vector<std::string> grid;
    std::vector<std::vector<std::string>> cells;  // each cell's bytes; "" for a right half
    std::vector<std::string> bold;                // '#' where a cell was written in standout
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
    void put_cell(const std::string& bytes, char shown, int width) {
        ++written;
        for (int i = 0; i < width; ++i) {
            if (row < 0 || row >= lines_ || col < 0 || col >= cols_) return;
            grid[row][col] = shown;
            cells[row][col] = i == 0 ? bytes : std::string();
            bold[row][col] = standing_out ? '#' : ' ';
            if (++col == cols_ && row < lines_ - 1) {
                col = 0;
                ++row;
            }
        }
    }
    int lines_ = 0, cols_ = 0;
};
