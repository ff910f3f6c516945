// The rows changed since the last present: where the host's picture may differ from the new one.
#include <algorithm>
#include "platform/kit/internal.h"

// Two passes that begin with the same calls have, after those, the same pixels; past them each
// changed only what its own calls reach. So a present can be held against the one before when
// each showed exactly one whole pass, begun after the present before it, and the memo holds
// both passes' calls.

void NotePassStarted(ChangedRows& changed) {
    changed.since = changed.since == SincePresent::Nothing ? SincePresent::OnePass : SincePresent::More;
}

void NoteDrawnOutsidePass(ChangedRows& changed) { changed.since = SincePresent::More; }

void NotePresented(ChangedRows& changed, const PassMemo& memo) {
    const PassList& shown = memo.lists[static_cast<std::size_t>(memo.current)];
    changed.lastShowedOnePass = memo.on && changed.since == SincePresent::OnePass && ReachWhole(shown);
    changed.since = SincePresent::Nothing;
}

void MarkReach(RowSpan* rows, const PassList& list, int from, int end) {
    for (int i = from; i < end; ++i) {
        const SmallReach reach = list.reach[static_cast<std::size_t>(i)];
        if (reach.right <= reach.left) continue;
        for (int y = reach.top; y < reach.bottom; ++y) {
            RowSpan& span = rows[y];
            if (span.end <= span.begin) {
                span = {reach.left, reach.right};
            } else {
                span.begin = std::min(span.begin, reach.left);
                span.end = std::max(span.end, reach.right);
            }
        }
    }
}

const RowSpan* RowsChangedSincePresent() {
    ChangedRows& changed = Core().pass.changed;
    const PassMemo& memo = Core().pass.memo;
    const PassList& current = memo.lists[static_cast<std::size_t>(memo.current)];
    const PassList& last = memo.lists[static_cast<std::size_t>(1 - memo.current)];
    if (!memo.on || !changed.lastShowedOnePass || changed.since != SincePresent::OnePass || !ReachWhole(last) ||
        !ReachWhole(current)) {
        return nullptr;
    }
    std::fill(changed.rows, changed.rows + kBackBufferHeight, RowSpan{0, 0});
    MarkReach(changed.rows, last, memo.matched, static_cast<int>(last.reach.size()));
    MarkReach(changed.rows, current, memo.matched, static_cast<int>(current.reach.size()));
    return changed.rows;
}
