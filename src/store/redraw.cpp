/*
 * Holds pending redraw requests as bits in one shared mask, where repeated requests merge until
 * cleared.
 */
#include "store/redraw.h"

namespace {
unsigned requested = static_cast<unsigned>(kRedrawAll);  // the parts requested, as bits
}

void request_redraw(Redraw parts) { requested |= static_cast<unsigned>(parts); }

bool redraw_requested(Redraw parts) { return (requested & static_cast<unsigned>(parts)) != 0; }

// Clearing count (2) from 7 leaves 5, so data and status stay requested.
void clear_redraw(Redraw parts) { requested &= ~static_cast<unsigned>(parts); }

void redraw_reset() { requested = static_cast<unsigned>(kRedrawAll); }
