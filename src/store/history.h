// The undo history of the workfiles: what each step changed, kept so that UNDO can take it
// back and REDO make it again.
//
// A step is what one command line (line mode) or one Enter or F-key (screen mode) did, input
// mode with all its lines included in both; the front end and the line-mode loop open and
// close steps with step_begin/step_end (nested calls count as one). While a step is open the
// store's list primitives write a journal of small operations into the step of the workfile they
// change:
//   insert   a chain f..l of n records linked after anchor a (LOAD, INPUT, COPY, ...)
//   remove   a chain f..l of n records unlinked after anchor a; DL, DELETE and the prefix
//            deletions do not free them: the history keeps them
//   replace  a record `out` replaced by `in`; `out` is kept untouched. The first change in a
//            step of a record that existed before the step (its text, filled, length, a
//            growth) goes through ensure_record_room or record_for_change, which put a copy
//            in its place; the command then changes the copy. Screen edits taken in by Enter
//            hand over the record their working copy replaced.
//   keys     the old keys of a run of records in list order (renumbering, REKEY)
//   order    the old order of a range of records (SORT); the keys stay with the positions
//   clear    the workfile's descriptor before DELETE ALL, with its old list kept whole
// Undo walks a step's journal backwards, redo forwards; each operation swaps what it keeps
// with what is there, so the same step serves both ways. Afterwards the workfile's pointers
// (current line, SET line, screen lines) come back from the state taken when the step opened
// (undo) or closed (redo).
//
// Why the addresses in the journal stay valid: while a step is open no record that existed
// before it is moved or freed (a change puts a copy in its place), and a record made in the
// open step that grows is moved only when the journal's newest operation is the replace or
// the one-record insert that made it (that entry is patched); otherwise the old block is kept
// and the growth is itself journaled as a replace. The SET line alone makes a step too.
// Between steps nothing is open: the screen's working copies are no step's business until
// Enter takes them in, and a change made outside any step drops the workfile's history.
// So every address a step holds names the record as it was at that point of the step, and
// older steps are never touched by later ones. A record tells that the open step made it by
// its `step` tag (the step's serial, never 0); when the 16-bit serial wraps, the histories are
// dropped and the tags of the live records cleared, so that no old tag can match again.
//
// Ownership: a kept record belongs to exactly one step. An applied step owns the records it
// removed or replaced (freed when it is dropped as the oldest); an undone step owns those it
// inserted or put in (freed when a new change drops it, or it is the oldest). MOVE's unlink
// and link of the same chain own nothing.
//
// Bounds: at most history_state.step_limit steps per workfile, and all histories together at
// most history_state.byte_limit bytes (a quarter of physical memory); the oldest steps go
// first, the newest step is always kept (UNDO then says it goes back no further). A failure
// to record (no storage) drops the workfile's history and lets the command go on unrecorded;
// UNDO and REDO allocate nothing, so they cannot stop half-way.
#pragma once
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "store/record.h"
#include "store/workfile.h"

struct WorkfileHistory;  // one workfile's steps (history.cpp)

// The history's global state.
struct HistoryState {
    int depth = 0;             // nesting of step_begin; a step is open while above 0
    uint16_t serial = 1;       // tag of the records the open step makes; never 0
    bool serial_used = false;  // a record carries serial: the next step takes a new one
    std::vector<std::pair<Workfile*, Workfile>>
        opening;                        // every workfile as the open step found it
    std::vector<Workfile*> unrecorded;  // workfiles whose recording failed in the open step
    size_t kept_bytes = 0;              // bytes all histories keep
    size_t byte_limit = 0;              // most bytes kept; 0 = a quarter of physical memory
    int step_limit = 100;               // most steps one workfile keeps
};
extern HistoryState history_state;

// Opens a step (the outermost call) / closes it (the matching outermost call).
void step_begin();
void step_end();
// Closes the open step and opens a new one at once (UNDO and REDO inside a command line).
void step_split();
// The open step starts again from the workfiles as they are now (after UNDO and REDO).
void step_restart();

// Tag for a record made now; made_in_step: did the open step make r?
inline uint16_t history_tag() {
    if (history_state.depth <= 0) return 0;
    history_state.serial_used = true;
    return history_state.serial;
}
inline bool made_in_step(const Record* r) {
    return history_state.depth > 0 && r->step == history_state.serial;
}

// Called by the store primitives. Those that take records return false when the history
// did not take them (no step open, or no storage); the caller then frees them as before.
// Records the chain f..l (n records) just linked after a.
void keep_inserted(Workfile* w, Record* a, Record* f, Record* l, int32_t n);
// Records the chain f..l about to be unlinked (its anchor is f->prev).
void keep_unlinked(Workfile* w, Record* f, Record* l, int32_t n);
// The chain that keep_unlinked recorded last is removed for good: the history takes it.
bool take_removed(Workfile* w, Record* f);
// `out` was replaced by `in` in w's list; the history takes `out`.
bool take_replaced(Workfile* w, Record* out, Record* in);
// Enter took in a screen edit: the working copy `in` stands where `out` was since before the
// step opened; the history takes `out`, and the step's opening state names `out` again.
bool take_screen_edit(Workfile* w, Record* out, Record* in);
// Should a change of r in w put a copy in its place? (step open, r older than the step)
bool wants_copy(Workfile* w, const Record* r);
// grow_record moved r (made in this step) from `from` to `to` without keeping `from`; true
// when the journal's newest entry named it and was patched, so `from` may be freed.
bool follow_growth(Workfile* w, const Record* from, Record* to);
// Old keys, before they change: those of a run of records (renumbering, REKEY).
// Room for the keys of the run of at most n records from `first` (a record older than the
// step) on, or null when nothing is kept. The caller copies each record's 8 key bytes there
// before it changes them, in the walk that renumbers.
uint64_t* begin_key_run(Workfile* w, Record* first, int32_t n);
// Used by such a walk: copies r's key into *kept and moves it on; at the first record older
// than the step it asks begin_key_run for the room (n: the records left in the run).
inline void keep_key_in_run(Workfile* w, Record* r, int32_t n, uint64_t*& kept, bool& asked) {
    if (kept) {
        __builtin_memcpy(kept++, r->key, sizeof(uint64_t));
        return;
    }
    if (asked || (history_state.depth > 0 && made_in_step(r))) return;
    asked = true;
    kept = begin_key_run(w, r, n);
    if (kept) __builtin_memcpy(kept++, r->key, sizeof(uint64_t));
}
// The order of the n records after a, before SORT relinks them.
bool keep_order(Workfile* w, Record* a, int32_t n);
// DELETE ALL: `before` is w's descriptor before it was cleared; the history takes its list.
bool take_cleared(Workfile* w, const Workfile& before);
// The workfile is at the state last written or loaded.
void mark_saved(Workfile* w);

// Record r of w is about to be changed in place: returns the record to change (a copy when
// a step must keep r), or null when no storage is left (nothing changed).
Record* record_for_change(Workfile* w, Record* r);

// UNDO / REDO of up to n steps of w; returns how many were taken back / made again.
int undo_steps(Workfile* w, int n);
int redo_steps(Workfile* w, int n);
// Steps that can be undone / redone; steps dropped for room since the history began.
int undoable_steps(const Workfile* w);
int redoable_steps(const Workfile* w);
long dropped_steps(const Workfile* w);
// Gives back everything w's history keeps (delete_workfile, and for tests).
void forget_history(Workfile* w);
