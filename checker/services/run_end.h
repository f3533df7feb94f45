#pragma once

#include <optional>

namespace mrv {

// How the run ends, decided where a driver or a step meets it and handed
// back up to the top of the program, which carries it out: the loops below
// stop and unwind, closing what they opened and giving back the uploads and
// directories they hold, before the end is written.
struct RunEnd {
    enum class Kind {
        finished,         // ENDELOG with the code
        cancelled,        // CANCELLESC: the work directory stays
        cancelled_total,  // CANCELLESC total: the work directory is cleared too
        without_summary,  // the exit code alone: no log to write the summary to, or none wanted
    };
    Kind kind = Kind::finished;
    int code = 0;

    static RunEnd finished(int code) { return {Kind::finished, code}; }
    static RunEnd cancelled(bool total) { return {total ? Kind::cancelled_total : Kind::cancelled, 1}; }
    static RunEnd without_summary(int code) { return {Kind::without_summary, code}; }
};

// What a step that may end the run gives back: nothing while the run goes on.
using MaybeRunEnd = std::optional<RunEnd>;

// Carries out the end a driver handed up. The top of the program calls it;
// below it only a step that has no way to hand an end back does (a board's
// writer of a left entry, called from the recovery of the run's left work),
// as the checks inside an archive call ENDELOG and CANCELLESC.
[[noreturn]] void end_the_run(const RunEnd& end);

// The end of a run: work files removed, the summary in the log, the end
// screen, the exit code: 1 for a bad or infected single upload whatever the
// code asked for, 3 instead of 0 when an upload was not checked. Never
// return.
[[noreturn]] void ENDELOG(int code);
// Work of a higher layer that the run's end must put right when it ends
// early (a stage left open): ENDELOG calls each first, in the order given;
// the same function given twice is called once.
void CallAtRunEnd(void (*put_right)());
// Empties and removes the work directory on the temp drive first.
[[noreturn]] void ENDE(int code);
// A cancel by the sysop or the caller (Esc, or SIGINT/SIGTERM without a
// terminal): total also clears the work directory. Exit code 1.
[[noreturn]] void CANCELLESC(bool total);

// True when a cancel key (Esc, "-", the second code of Alt+X) was read or the
// process was asked to stop; a waiting key is consumed in any case.
bool EscPressed();
// The same for the keyboard alone: a cancel key was read (and consumed).
bool CancelKeyPressed();

// Ends the run with the code after the countdown; restarting the machine is
// left to the platform.
[[noreturn]] void RestartComputer(int code);

}  // namespace mrv
