#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace mrv {

// What the check of an upload found, strongest first: a virus, a broken or
// refused archive, a check that could not finish. Until one of them is found
// the upload is pending while its check runs and good once it has ended.
enum class VerdictKind : std::uint8_t { pending, good, bad, infected, not_checked };

// The verdict on one upload. A virus outranks a broken archive for the
// result line, the disposition (.VIR before .BAD) and the boot on a virus;
// both outrank a check that could not finish, which counts as "not checked"
// only when neither was found. Two facts stay behind the strongest because
// the steps read them: an archive judged bad keeps its date and gets no
// description written into it even when a virus is found in it as well, and
// a failed check stops the steps that follow even after a refusal.
class Verdict {
public:
    // The check begins: a reason from the last upload is dropped. A refusal
    // is dropped by `clear_refusal`, where each check starts it.
    void begin();
    void end() { under_way_ = false; }
    bool under_way() const { return under_way_; }

    void judge_bad() { bad_ = true; }
    void judge_infected() { infected_ = true; }
    void clear_refusal() { bad_ = infected_ = false; }
    // A base-mode entry starts clean of a bad judgement; an infected upload
    // before it stays shown as such until the next check begins.
    void clear_bad() { bad_ = false; }

    // Records why the check could not finish. The first reason counts: false
    // when one stood already. An empty reason becomes "unknown reason".
    bool mark_not_checked(std::string_view reason, bool own_line);
    void clear_not_checked();

    VerdictKind kind() const;
    bool refused() const { return bad_ || infected_; }
    bool infected() const { return infected_; }
    // Judged bad, whether or not a virus was found as well.
    bool judged_bad() const { return bad_; }
    // A reason stands, behind a refusal too.
    bool not_checked() const { return !reason_.empty(); }
    // The upload ends "not checked": a reason and no refusal.
    bool ends_not_checked() const { return not_checked() && !refused(); }
    const std::string& reason() const { return reason_; }
    // The reason was logged on a line of the upload's own.
    bool reason_own_line() const { return reason_own_line_; }

private:
    bool bad_ = false;
    bool infected_ = false;
    bool under_way_ = false;
    bool begun_ = false;
    bool reason_own_line_ = false;
    std::string reason_;
};

}  // namespace mrv
