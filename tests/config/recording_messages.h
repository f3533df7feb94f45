/*
 * Captures what the configuration loaders report. RecordingMessages appends each alert, printed
 * line and log line to a Sink and counts bells. DrivesAndMessages installs one for every test on
 * top of the temporary drives. SetUp keeps the handler that InstallMessages returns, and TearDown
 * puts it back before the drives are removed.
 */
#pragma once

#include <string>
#include <vector>

#include "config/config_messages.h"
#include "tests/support/temp_drives.h"

namespace mrv::test {

// Collects what the configuration loaders report, installed for one test.
class RecordingMessages : public ConfigMessages {
public:
    struct Sink {
        std::vector<std::string> alerts, printed, logged;
        int bells = 0;
    };
    explicit RecordingMessages(Sink* sink) : sink_(sink) {}
    void alert(std::string_view t) override { sink_->alerts.emplace_back(t); }
    // The second argument is dropped; only the text is kept.
    void print(std::string_view t, std::uint8_t) override { sink_->printed.emplace_back(t); }
    void bell() override { ++sink_->bells; }
    void log(std::string_view t) override { sink_->logged.emplace_back(t); }

private:
    // The handler does not own the sink: it points at the fixture's sink_, and TearDown swaps the
    // handler out before the fixture goes away.
    Sink* sink_;
};

// Temp drives with the configuration messages captured.
class DrivesAndMessages : public TempDrives {
protected:
    void SetUp() override {
        TempDrives::SetUp();
        previous_ = InstallMessages(std::make_unique<RecordingMessages>(&sink_));
    }
    void TearDown() override {
        InstallMessages(std::move(previous_));
        TempDrives::TearDown();
    }

    RecordingMessages::Sink sink_;

private:
    std::unique_ptr<ConfigMessages> previous_;
};

}  // namespace mrv::test
