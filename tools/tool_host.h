#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tools/tool_support.h"

namespace mrv::tools {

// Where a personality's Linux tools run and where its own lines go. The
// personality program runs them as its children and writes to its own
// standard streams; the checker, running a personality in its own process,
// runs them as it runs any program of a packer row.
class ToolHost {
public:
    virtual ~ToolHost() = default;
    // Runs the tool and waits for it: its exit code, 128 + signal when a
    // signal ended it, kToolMissing when it could not start. With captured,
    // its standard output is kept there (and its standard error too with
    // Stderr::Captured).
    virtual int run(std::string_view who, const std::vector<std::string>& argv, const ToolRun& how,
                    std::string* captured, Stderr err) = 0;
    // The personality's own output: stream 1 standard output, 2 standard error.
    virtual void write(int stream, std::string_view text) = 0;
    // The personality program's file, which is never the Linux tool, should
    // its directory be on the PATH.
    virtual std::string own_program() const = 0;
};

// The host personalities use now: the process one unless a HostedHere is alive.
ToolHost& CurrentHost();

// Makes host the current one for its lifetime.
class HostedHere {
public:
    explicit HostedHere(ToolHost& host);
    ~HostedHere();
    HostedHere(const HostedHere&) = delete;
    HostedHere& operator=(const HostedHere&) = delete;

private:
    ToolHost* previous_;
};

}  // namespace mrv::tools
