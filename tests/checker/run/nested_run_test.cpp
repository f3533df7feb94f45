// Archives inside archives and self-extracting uploads, through the real
// morvante program with archives the real packers make: the depth the sysop
// allows, inner archives found whatever their attributes and names, the
// limits that no hostile archive may pass (bytes, files, depth), and .EXE
// uploads with an archive behind their program image.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include <zlib.h>

#include "base/dos_datetime.h"
#include "config/cfg_record.h"
#include "config/packer_table.h"
#include "tests/support/checker_board.h"

namespace mrv {
namespace {

class Nested : public test::CheckerBoard {
protected:
    void SetUp() override {
        CheckerBoard::SetUp();
        write_host("c/src/README.TXT", "hello\n");
        write_host("c/src/EICAR.COM", test::kEicar);
        env_ = board_env();
    }
    // A ZIP of members of c/src (or the directory given).
    void zip(const std::string& rel, const std::vector<std::string>& members, const std::string& dir = "c/src") {
        std::vector<std::string> args{"-q", "-r", host(rel)};
        args.insert(args.end(), members.begin(), members.end());
        make("/usr/bin/zip", args, dir);
    }
    void lha(const std::string& rel, const std::vector<std::string>& members) {
        std::vector<std::string> args{"-aq", host(rel)};
        args.insert(args.end(), members.begin(), members.end());
        make("/usr/bin/lha", args);
    }
    test::ProgramRun run(const std::vector<std::string>& args) { return run_morvante(args, env_); }
    // The defaults, the scanner the checker would find on its own, and the
    // work directory on D:.
    CfgRecord defaults() {
        CfgRecord r = CheckerBoard::defaults();
        r.TmpDrive = "D:";
        return r;
    }
    void write_packers(const PackerTable& table) { write_host("c/mrv/MORVANTE.PKI", EncodePackerFile(table)); }
    std::string log() { return read_if_there("c/mrv/MRVHK001.LOG"); }
    void clear_log() { std::remove(host("c/mrv/MRVHK001.LOG").c_str()); }
    // An archive's log line up to its result; an inner archive's stands
    // two blanks further in for every level below the upload.
    std::string archive_line(const std::string& name_ext) {
        const auto levels = static_cast<std::size_t>(std::count(name_ext.begin(), name_ext.end(), '\\'));
        std::string head = "  " + std::string(2 * levels, ' ') + "\x10 " + name_ext;
        if (head.size() < 58) head.append(58 - head.size(), '.');
        return head;
    }
    bool logged(const std::string& text) { return log().find(text) != std::string::npos; }
    // The log line that holds text, without its line end; empty when none.
    std::string line_with(const std::string& text) {
        const std::string all = log();
        const auto at = all.find(text);
        if (at == std::string::npos) return {};
        const auto start = all.rfind('\n', at);
        const auto end = all.find("\r\n", at);
        return all.substr(start == std::string::npos ? 0 : start + 1, end == std::string::npos ? std::string::npos : end - (start == std::string::npos ? 0 : start + 1));
    }
    // Nothing of the work directory is left.
    bool work_dir_gone() { return !host_exists("d/MRV-TMP.001"); }
    std::string bytes_of(const std::string& rel) { return read_host(rel); }
    void remove_up(const std::string& name) { std::remove(host("c/up/" + name).c_str()); }

    std::map<std::string, std::string> env_;
};

// The bytes of one ARJ archive of one stored member, built by hand: no
// tool here writes a member name longer than a Linux file name.
std::string HandMadeArj(const std::string& member, const std::string& data) {
    auto header = [](const std::string& name, std::uint8_t type, std::uint32_t size, std::uint32_t crc) {
        std::string h(30, '\0');
        h[0] = 30;    // first header size
        h[1] = 11;    // archiver version
        h[2] = 1;     // needed to extract
        h[6] = static_cast<char>(type);
        for (int i = 0; i < 4; ++i) {
            h[8 + static_cast<std::size_t>(i)] = static_cast<char>(0x5A000000u >> (8 * i));  // a DOS date
            h[12 + static_cast<std::size_t>(i)] = static_cast<char>(size >> (8 * i));
            h[16 + static_cast<std::size_t>(i)] = static_cast<char>(size >> (8 * i));
            h[20 + static_cast<std::size_t>(i)] = static_cast<char>(crc >> (8 * i));
        }
        h += name + std::string(1, '\0') + std::string(1, '\0');  // name, empty comment
        const auto body_crc = static_cast<std::uint32_t>(
            crc32(0L, reinterpret_cast<const Bytef*>(h.data()), static_cast<uInt>(h.size())));
        std::string out = "\x60\xEA";
        out += static_cast<char>(h.size() & 0xFF);
        out += static_cast<char>(h.size() >> 8);
        out += h;
        for (int i = 0; i < 4; ++i) out += static_cast<char>(body_crc >> (8 * i));
        return out + std::string(2, '\0');  // no extended header
    };
    const auto data_crc = static_cast<std::uint32_t>(
        crc32(0L, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
    return header("HAND.ARJ", 2, 0, 0) + header(member, 0, static_cast<std::uint32_t>(data.size()), data_crc) + data +
           std::string("\x60\xEA\0\0", 4);
}

// What one reader of an upload would show and another not: an archive
// behind the archive, in its comment or between its members and its
// directory, also inside an inner archive; a member named twice. Each is
// refused with its reason; a name no file system here holds is not checked.
TEST_F(Nested, OneArchivePerUploadEachMemberOnce) {
    write_config(defaults());
    zip("c/src/CLEAN.ZIP", {"README.TXT"});
    arj("c/src/EVIL.ARJ", {"EICAR.COM"});
    const std::string clean = bytes_of("c/src/CLEAN.ZIP");
    const std::string evil = bytes_of("c/src/EVIL.ARJ");
    const std::size_t end_at = clean.rfind("PK\x05\x06");
    const std::uint32_t dir_at = static_cast<std::uint8_t>(clean[end_at + 16]) |
                                 static_cast<std::uint32_t>(static_cast<std::uint8_t>(clean[end_at + 17])) << 8;
    // The ARJ as the ZIP's comment.
    std::string commented = clean.substr(0, end_at + 20);
    commented += static_cast<char>(evil.size() & 0xFF);
    commented += static_cast<char>(evil.size() >> 8);
    commented += evil;
    // The ARJ between the last member and the directory, the offset moved on.
    std::string gap = clean.substr(0, dir_at) + evil + clean.substr(dir_at);
    const std::uint32_t moved = dir_at + static_cast<std::uint32_t>(evil.size());
    for (int i = 0; i < 4; ++i) gap[end_at + evil.size() + 16 + static_cast<std::size_t>(i)] = static_cast<char>(moved >> (8 * i));
    // V.COM twice: the virus first, a clean copy behind it (W.COM renamed).
    write_host("c/src/V.COM", test::kEicar);
    write_host("c/src/W.COM", "clean");
    zip("c/src/TWICE.ZIP", {"V.COM", "W.COM"});
    std::string twice = bytes_of("c/src/TWICE.ZIP");
    for (auto at = twice.find("W.COM"); at != std::string::npos; at = twice.find("W.COM", at)) twice[at] = 'V';
    // An inner archive with the ARJ behind it.
    write_host("c/src/INNER.ZIP", clean + evil);
    zip("c/src/OUTER.ZIP", {"README.TXT", "INNER.ZIP"});

    const struct {
        const char* name;
        std::string bytes;
        int exit_code;
        const char* stays_as;  // where the upload is afterwards
        std::string reason;    // the log line after the upload's
    } cases[] = {
        {"BEHIND.ZIP", clean + evil, 1, "BEHIND.BAD",
         "C:\\UP\\BEHIND.ZIP holds a second archive (ARJ at byte " + std::to_string(clean.size()) + "): refused"},
        {"COMMENT.ZIP", commented, 1, "COMMENT.BAD",
         "C:\\UP\\COMMENT.ZIP holds a second archive (ARJ at byte " + std::to_string(end_at + 22) + "): refused"},
        {"GAP.ZIP", gap, 1, "GAP.BAD", "C:\\UP\\GAP.ZIP holds a second archive (ARJ at byte " + std::to_string(dir_at) + ")"},
        {"TWICE.ZIP", twice, 1, "TWICE.BAD", "C:\\UP\\TWICE.ZIP holds the member \"V.COM\" twice: refused"},
        {"OUTER.ZIP", bytes_of("c/src/OUTER.ZIP"), 1, "OUTER.BAD", "C:\\UP\\OUTER.ZIP\\INNER.ZIP holds a second archive (ARJ at byte"},
        {"LONG.ARJ", HandMadeArj(std::string(2560, 'N') + ".TXT", "hello\r\n"), 3, "LONG.ARJ",
         "Not checked: member name too long for the file system: \"NNNN"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clear_log();
        write_host(std::string("c/up/") + c.name, c.bytes);
        const std::string list = std::string(c.name) + "  an upload\r\n";
        write_host("c/up/FILES.BBS", list);
        const auto r = run({c.name, "/N:1"});
        EXPECT_EQ(r.exit_code, c.exit_code) << r.output << log();
        EXPECT_TRUE(logged(c.reason)) << log();
        ASSERT_TRUE(host_exists(std::string("c/up/") + c.stays_as)) << log();
        EXPECT_EQ(bytes_of(std::string("c/up/") + c.stays_as), c.bytes);
        EXPECT_EQ(read_host("c/up/FILES.BBS"), list);
        EXPECT_TRUE(work_dir_gone());
        remove_up(c.stays_as);
    }
    EXPECT_EQ(std::system(("/usr/bin/arj t " + host("c/src/EVIL.ARJ") + " >/dev/null").c_str()), 0);
}

// An unpacker that ends well and writes nothing (a broken or replaced
// tool) leaves nothing to scan: the upload is not checked.
TEST_F(Nested, AnUnpackerThatLeavesMembersOutIsNotTrusted) {
    write_config(defaults());
    PackerTable table = BuildDefaultPackers();
    table.rows[2].UnpackProgram = "Z:\\BIN\\TRUE";
    write_packers(table);
    zip("c/up/FOO.ZIP", {"README.TXT", "EICAR.COM"});
    const std::string before = bytes_of("c/up/FOO.ZIP");
    const auto r = run({"FOO.ZIP", "/N:1"});
    EXPECT_EQ(r.exit_code, 3) << r.output << log();
    EXPECT_TRUE(logged(archive_line("FOO.ZIP") + "Not checked: the unpacker left out 2 of 2 members (README.TXT)")) << log();
    EXPECT_EQ(bytes_of("c/up/FOO.ZIP"), before);
}

// LZH { README.TXT, MID.ARJ { README.TXT, IN.ZIP { README.TXT, EICAR.COM } } }:
// the upload is level 1, every archive or directory inside one level more.
TEST_F(Nested, CheckDepthCountsTheUploadAsLevelOne) {
    zip("c/src/IN.ZIP", {"README.TXT", "EICAR.COM"});
    arj("c/src/MID.ARJ", {"README.TXT", "IN.ZIP"});
    const struct {
        int depth;
        bool mid_opened, in_opened;
    } cases[] = {{1, false, false}, {2, true, false}, {3, true, true}, {0, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.depth);
        CfgRecord cfg = defaults();
        cfg.CheckDepth = static_cast<std::uint8_t>(c.depth);
        cfg.VirusScan = 0;  // only what is opened is looked at here
        write_config(cfg);
        clear_log();
        lha("c/up/UP.LZH", {"README.TXT", "MID.ARJ"});
        const auto r = run({"UP.LZH", "/N:1"});
        EXPECT_EQ(r.exit_code, 0) << r.output << log();
        EXPECT_TRUE(logged(archive_line("UP.LZH") + "No problems detected\r\n")) << log();
        EXPECT_EQ(logged(archive_line("UP.LZH\\MID.ARJ") + "No problems detected\r\n"), c.mid_opened) << log();
        EXPECT_EQ(logged(archive_line("UP.LZH\\MID.ARJ\\IN.ZIP") + "No problems detected\r\n"), c.in_opened) << log();
        EXPECT_TRUE(host_exists("c/up/UP.ZIP"));  // converted, inner archives as they came
        EXPECT_TRUE(work_dir_gone());
        remove_up("UP.ZIP");
    }
    // With the scan, the EICAR three levels down makes the upload infected.
    CfgRecord cfg = defaults();
    cfg.CheckDepth = 0;
    write_config(cfg);
    clear_log();
    lha("c/up/UP.LZH", {"README.TXT", "MID.ARJ"});
    EXPECT_EQ(run({"UP.LZH", "/N:1"}).exit_code, 1);
    EXPECT_TRUE(host_exists("c/up/UP.VIR")) << log();
    EXPECT_TRUE(logged("Found Virus")) << log();
    EXPECT_TRUE(work_dir_gone());
}

TEST_F(Nested, DepthDoesNotDriftAfterARefusal) {
    // Two inner archives, each holding one more: with CheckDepth 2 the
    // second is treated as the first, its own inner archive refused too.
    zip("c/src/DEEP.ZIP", {"README.TXT"});
    zip("c/src/A.ZIP", {"DEEP.ZIP"});
    zip("c/src/B.ZIP", {"DEEP.ZIP"});
    CfgRecord cfg = defaults();
    cfg.CheckDepth = 2;
    cfg.VirusScan = 0;
    cfg.CvtPackIndex = 1;  // to ARJ, so that the upload is unpacked
    write_config(cfg);
    zip("c/up/UP.ZIP", {"A.ZIP", "B.ZIP"});
    EXPECT_EQ(run({"UP.ZIP", "/N:1"}).exit_code, 0) << log();
    EXPECT_TRUE(logged(archive_line("UP.ZIP\\A.ZIP") + "No problems detected\r\n")) << log();
    EXPECT_TRUE(logged(archive_line("UP.ZIP\\B.ZIP") + "No problems detected\r\n")) << log();
    EXPECT_FALSE(logged("DEEP.ZIP")) << log();
}

TEST_F(Nested, InnerArchivesAreFoundWhateverTheirAttributesAndNames) {
    // A read-only member listed before the inner archive, and an inner ZIP
    // named as a text file while VerifyArchive is on.
    write_host("c/src/A_FIRST.TXT", "read only");
    chmod(host("c/src/A_FIRST.TXT").c_str(), 0444);
    zip("c/src/INNER.ZIP", {"EICAR.COM"});
    std::filesystem::copy_file(host("c/src/INNER.ZIP"), host("c/src/NOTES.TXT"));
    zip("c/up/UP.ZIP", {"A_FIRST.TXT", "INNER.ZIP", "NOTES.TXT"});
    CfgRecord cfg = defaults();
    cfg.VirusScan = 0;
    cfg.VerifyArchive = 1;
    cfg.CvtPackIndex = 1;
    write_config(cfg);
    EXPECT_EQ(run({"UP.ZIP", "/N:1"}).exit_code, 0) << log();
    EXPECT_TRUE(logged(archive_line("UP.ZIP\\INNER.ZIP") + "No problems detected\r\n")) << log();
    EXPECT_TRUE(logged(archive_line("UP.ZIP\\NOTES.TXT") + "No problems detected\r\n")) << log();
}

TEST_F(Nested, APasswordInTheInnerArchiveIsSaidAndTheUploadStaysGood) {
    make("/usr/bin/zip", {"-q", "-P", "secret", host("c/src/LOCKED.ZIP"), "README.TXT"});
    // The row tells the unpacker's code for a password (here the code the
    // PKUNZIP personality gives when unzip cannot open the archive).
    PackerTable table = BuildDefaultPackers();
    table.rows[2].LevelPassword = 3;
    write_packers(table);
    CfgRecord cfg = defaults();
    cfg.VirusScan = 0;
    cfg.CvtPackIndex = 1;
    write_config(cfg);
    zip("c/up/UP.ZIP", {"README.TXT", "LOCKED.ZIP"});
    EXPECT_EQ(run({"UP.ZIP", "/N:1"}).exit_code, 0) << log();
    EXPECT_TRUE(logged(archive_line("UP.ZIP\\LOCKED.ZIP") + "......Pwd protected!\r\n")) << log();
    EXPECT_TRUE(host_exists("c/up/UP.ARJ"));
}

TEST_F(Nested, TheDirectoryOfAnInnerArchiveMayHave68Characters) {
    // \MRV-TMP.001\ is 13 characters; four directories of 8 add 36; the
    // fifth decides: the inner archive's directory ABCDEFGH.$ ends at 68 or 69.
    const struct {
        const char* fifth;
        bool opened;
    } cases[] = {{"AAAAAA.B", true}, {"AAAAAAA.B", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fifth);
        std::filesystem::remove_all(host("c/tree"));
        const std::string path = "c/tree/AAAAAAAA/BBBBBBBB/CCCCCCCC/DDDDDDDD/" + std::string(c.fifth);
        make_host_dir(path);
        zip(path + "/ABCDEFGH.ZIP", {"README.TXT"});
        zip("c/up/UP.ZIP", {"AAAAAAAA"}, "c/tree");
        CfgRecord cfg = defaults();
        cfg.VirusScan = 0;
        cfg.CvtPackIndex = 1;
        write_config(cfg);
        clear_log();
        const auto r = run({"UP.ZIP", "/N:1"});
        if (c.opened) {
            EXPECT_EQ(r.exit_code, 0) << log();
            EXPECT_TRUE(line_with("ABCDEFGH.ZIP").ends_with("No problems detected")) << log();
            remove_up("UP.ARJ");
        } else {
            // Unopened, its contents unscanned: the upload is not checked.
            EXPECT_EQ(r.exit_code, 3) << log();
            EXPECT_TRUE(logged("  ! DirName becomes too long, no deeper level possible....")) << log();
            EXPECT_TRUE(logged("Not checked: ")) << log();
            EXPECT_TRUE(host_exists("c/up/UP.ZIP"));
            EXPECT_FALSE(host_exists("c/up/UP.ARJ"));
            remove_up("UP.ZIP");
        }
        EXPECT_TRUE(work_dir_gone());
    }
}

TEST_F(Nested, NestingPastTheLimitsIsNotChecked) {
    // Eighteen ZIPs deep, the EICAR at the bottom: never "No problems
    // detected". Without the scan the nesting alone decides.
    zip("c/src/Z.ZIP", {"EICAR.COM"});
    for (int i = 0; i < 17; ++i) {
        std::filesystem::rename(host("c/src/Z.ZIP"), host("c/src/Y.ZIP"));
        zip("c/src/Z.ZIP", {"Y.ZIP"});
        std::remove(host("c/src/Y.ZIP").c_str());
    }
    const struct {
        const char* depth_limit;  // MRV_NEST_DEPTH
        const char* cause;
    } cases[] = {{nullptr, "lies too deep to be opened"}, {"4", "Not checked: archives nested more than 4 levels deep"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cause);
        if (c.depth_limit) env_["MRV_NEST_DEPTH"] = c.depth_limit;
        CfgRecord cfg = defaults();
        cfg.VirusScan = 0;
        cfg.CvtPackIndex = 1;
        write_config(cfg);
        clear_log();
        std::filesystem::copy_file(host("c/src/Z.ZIP"), host("c/up/UP.ZIP"));
        const std::string before = bytes_of("c/up/UP.ZIP");
        EXPECT_EQ(run({"UP.ZIP", "/N:1"}).exit_code, 3) << log();
        EXPECT_TRUE(logged(c.cause)) << log();
        EXPECT_EQ(bytes_of("c/up/UP.ZIP"), before);
        EXPECT_FALSE(host_exists("c/up/UP.ARJ"));
        EXPECT_TRUE(work_dir_gone());
        remove_up("UP.ZIP");
    }
    // With the scan and ScanAlways the EICAR is found, or the upload is
    // not checked: it never passes.
    env_.erase("MRV_NEST_DEPTH");
    CfgRecord cfg = defaults();
    cfg.ScanAlways = 1;
    write_config(cfg);
    std::filesystem::copy_file(host("c/src/Z.ZIP"), host("c/up/UP.ZIP"));
    const auto r = run({"UP.ZIP", "/N:1"});
    EXPECT_NE(r.exit_code, 0) << log();
    EXPECT_EQ(log().find("UP.ZIP.........No problems detected"), std::string::npos) << log();
}

TEST_F(Nested, UnpackLimitsEndTheUnpackAndLeaveNothing) {
    // A bomb: 64 MiB of zeros in a ZIP of some 64 KiB, under a limit of
    // 16 MiB, as the upload and one level down; and more files than the
    // file limit allows.
    {
        std::ofstream zeros(host("c/src/ZEROS.DAT"));
        zeros.close();
        std::filesystem::resize_file(host("c/src/ZEROS.DAT"), 64ull << 20);
    }
    zip("c/src/BOMB.ZIP", {"ZEROS.DAT"});
    arj("c/src/OUTER.ARJ", {"README.TXT", "BOMB.ZIP"});
    make_host_dir("c/many");
    for (int i = 0; i < 1500; ++i) write_host("c/many/F" + std::to_string(i) + ".TXT", "");
    zip("c/src/MANY.ZIP", {"."}, "c/many");
    const struct {
        const char* upload;
        const char* source;
        const char* cause;
    } cases[] = {
        {"BOMB.ZIP", "c/src/BOMB.ZIP", "Not checked: more than 16 MiB unpacked"},
        {"OUTER.ARJ", "c/src/OUTER.ARJ", "Not checked: more than 16 MiB unpacked"},
        {"MANY.ZIP", "c/src/MANY.ZIP", "Not checked: more than 1000 files unpacked"},
    };
    env_["MRV_UNPACK_MB"] = "16";
    env_["MRV_UNPACK_FILES"] = "1000";
    CfgRecord cfg = defaults();
    cfg.CvtPackIndex = 1;
    write_config(cfg);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.upload);
        clear_log();
        std::filesystem::copy_file(host(c.source), host(std::string("c/up/") + c.upload));
        const std::string before = bytes_of(std::string("c/up/") + c.upload);
        const auto r = run({c.upload, "/N:1"});
        EXPECT_EQ(r.exit_code, 3) << r.output << log();
        EXPECT_TRUE(logged(c.cause)) << log();
        EXPECT_EQ(bytes_of(std::string("c/up/") + c.upload), before);
        EXPECT_TRUE(work_dir_gone());
        EXPECT_FALSE(host_exists("c/up/MV-UAC.DAT") && bytes_of("c/up/MV-UAC.DAT").find(c.upload) != std::string::npos);
        remove_up(c.upload);
    }
}

// A program stub of 64 bytes whose header says so: one page, 64 bytes in it.
std::string Stub() {
    std::string stub(64, '\0');
    stub[0] = 'M';
    stub[1] = 'Z';
    stub[2] = 64;  // bytes in the last page
    stub[4] = 1;   // pages
    return stub;
}

// A ClamAV hash signature line for these bytes (md5sum does the hashing).
std::string Md5Line(const std::string& bytes, const std::string& name) {
    const std::string path = std::filesystem::temp_directory_path() / ("mrv-md5-" + std::to_string(getpid()));
    std::ofstream(path, std::ios::binary) << bytes;
    const auto r = test::RunProgram("/usr/bin/md5sum", {path}, {}, "/");
    std::remove(path.c_str());
    return r.output.substr(0, 32) + ":" + std::to_string(bytes.size()) + ":" + name + "\n";
}

class SelfExtracting : public Nested {
protected:
    // Writes c/up/<name> as the stub with the archive appended; a ZIP gets
    // its offsets mended by zip -A, as a self-extracting ZIP has them.
    void sfx(const std::string& name, const std::string& archive_rel, bool is_zip) {
        write_host("c/up/" + name, Stub() + read_host(archive_rel));
        if (is_zip) make("/usr/bin/zip", {"-q", "-A", host("c/up/" + name)});
        set_old_date("c/up/" + name);
    }
    void set_old_date(const std::string& rel) {
        ASSERT_TRUE(fs().set_file_time(*fs().dos_path_of_host(host(rel)), PackDosDateTime(kOld)));
    }
    DosDateTime date_of(const std::string& rel) {
        return UnpackDosDateTime(*fs().get_file_time(*fs().dos_path_of_host(host(rel))));
    }
    void with_modes(std::uint8_t zip_mode, std::uint8_t arj_mode, int cvt_index) {
        PackerTable table = BuildDefaultPackers();
        table.rows[1].SfxMode = arj_mode;
        table.rows[2].SfxMode = zip_mode;
        write_packers(table);
        CfgRecord cfg = defaults();
        cfg.CvtPackIndex = static_cast<std::uint8_t>(cvt_index);
        write_config(cfg);
    }
    const DosDateTime kOld{1995, 6, 7, 8, 9, 10};
};

TEST_F(SelfExtracting, FastModeCutsTheArchiveOutWithTheProgramsDate) {
    zip("c/src/PAYLOAD.ZIP", {"README.TXT"});
    with_modes(2, 2, 2);
    sfx("FOO.EXE", "c/src/PAYLOAD.ZIP", true);
    EXPECT_EQ(run({"FOO.EXE", "/N:1"}).exit_code, 0) << log();
    EXPECT_TRUE(logged(archive_line("FOO.EXE") + "..........SFX => ZIP\r\n")) << log();
    EXPECT_TRUE(logged(archive_line("FOO.ZIP") + "No problems detected\r\n")) << log();
    ASSERT_TRUE(host_exists("c/up/FOO.ZIP"));
    EXPECT_FALSE(host_exists("c/up/FOO.EXE"));  // DeleteOldArchives
    EXPECT_EQ(date_of("c/up/FOO.ZIP"), kOld);
    EXPECT_EQ(read_host("c/up/FOO.ZIP").substr(0, 4), std::string("PK\3\4"));
    EXPECT_TRUE(work_dir_gone());

    // The same with FOO.ZIP there already: the program is scanned as one.
    clear_log();
    sfx("FOO.EXE", "c/src/PAYLOAD.ZIP", true);
    EXPECT_EQ(run({"FOO.EXE", "/N:1"}).exit_code, 0) << log();
    EXPECT_TRUE(logged(archive_line("FOO.EXE") + "SFX: Arc alr.exists\r\n")) << log();
    EXPECT_TRUE(logged(archive_line("FOO.EXE") + "No Problems detected\r\n")) << log();
    EXPECT_TRUE(host_exists("c/up/FOO.EXE"));
}

TEST_F(SelfExtracting, AnArjBehindTheProgramFastAndSlow) {
    arj("c/src/PAYLOAD.ARJ", {"README.TXT"});
    // Fast: FOO.ARJ cut out and converted to ZIP.
    with_modes(0, 2, 2);
    sfx("FOO.EXE", "c/src/PAYLOAD.ARJ", false);
    EXPECT_EQ(run({"FOO.EXE", "/N:1"}).exit_code, 0) << log();
    EXPECT_TRUE(logged("..........SFX => ARJ\r\n")) << log();
    EXPECT_TRUE(host_exists("c/up/FOO.ZIP")) << log();
    EXPECT_FALSE(host_exists("c/up/FOO.EXE"));
    EXPECT_FALSE(host_exists("c/up/FOO.ARJ"));
    remove_up("FOO.ZIP");

    // Slow, with no conversion packer: unpacked by arj, packed anew as ARJ.
    clear_log();
    with_modes(0, 1, 0);
    sfx("FOO.EXE", "c/src/PAYLOAD.ARJ", false);
    EXPECT_EQ(run({"FOO.EXE", "/N:1"}).exit_code, 0) << log();
    ASSERT_TRUE(host_exists("c/up/FOO.ARJ")) << log();
    EXPECT_EQ(read_host("c/up/FOO.ARJ").substr(0, 2), std::string("\x60\xEA"));
    EXPECT_FALSE(host_exists("c/up/FOO.EXE"));
    EXPECT_EQ(date_of("c/up/FOO.ARJ"), kOld);
    EXPECT_TRUE(work_dir_gone());
}

TEST_F(SelfExtracting, SlowModeZipAndTheModeThatLeavesItAProgram) {
    zip("c/src/PAYLOAD.ZIP", {"README.TXT", "EICAR.COM"});
    // Slow: unpacked, scanned: the virus is found behind the program.
    with_modes(1, 0, 2);
    sfx("BAD.EXE", "c/src/PAYLOAD.ZIP", true);
    EXPECT_EQ(run({"BAD.EXE", "/N:1"}).exit_code, 1) << log();
    EXPECT_TRUE(logged("Found Virus")) << log();
    EXPECT_FALSE(host_exists("c/up/BAD.ZIP"));
    EXPECT_TRUE(work_dir_gone());

    // A program whose archive its packer cannot read is a bad upload.
    clear_log();
    write_host("c/up/CUT.EXE", Stub() + read_host("c/src/PAYLOAD.ZIP").substr(0, 120));
    EXPECT_EQ(run({"CUT.EXE", "/N:1"}).exit_code, 1) << log();
    EXPECT_TRUE(logged(archive_line("CUT.EXE") + "......Archive is bad\r\n")) << log();
    EXPECT_TRUE(host_exists("c/up/CUT.BAD"));
    EXPECT_TRUE(work_dir_gone());

    // Mode "Nein": scanned as a program, and left one.
    clear_log();
    zip("c/src/CLEAN.ZIP", {"README.TXT"});
    with_modes(0, 0, 2);
    sfx("FOO.EXE", "c/src/CLEAN.ZIP", true);
    EXPECT_EQ(run({"FOO.EXE", "/N:1"}).exit_code, 0) << log();
    EXPECT_TRUE(logged(archive_line("FOO.EXE") + "No Problems detected\r\n")) << log();
    EXPECT_TRUE(host_exists("c/up/FOO.EXE"));
    EXPECT_FALSE(host_exists("c/up/FOO.ZIP"));
}

// A self-extractor stays an upload while DeleteOldArchives is off: its
// program and its archive are checked whole, and a refused one does not
// stay under its name beside its refused cut-out.
TEST_F(SelfExtracting, TheWholeProgramIsCheckedAndNeverLeftBehind) {
    arj("c/src/CLEAN.ARJ", {"README.TXT"});
    zip("c/src/CLEAN.ZIP", {"README.TXT"});
    with_modes(2, 2, 2);
    CfgRecord cfg = defaults();
    cfg.CvtPackIndex = 2;
    cfg.DeleteOldArchives = 0;
    write_config(cfg);

    // An ARJ behind the program, and a ZIP behind that ARJ.
    write_host("c/up/TWO.EXE", Stub() + bytes_of("c/src/CLEAN.ARJ") + bytes_of("c/src/CLEAN.ZIP"));
    const std::string two = bytes_of("c/up/TWO.EXE");
    EXPECT_EQ(run({"TWO.EXE", "/N:1"}).exit_code, 1) << log();
    EXPECT_TRUE(logged("C:\\UP\\TWO.ARJ holds a second archive (ZIP at byte")) << log();
    EXPECT_FALSE(host_exists("c/up/TWO.EXE"));
    EXPECT_FALSE(host_exists("c/up/TWO.ARJ"));
    EXPECT_FALSE(host_exists("c/up/TWO.ZIP"));
    ASSERT_TRUE(host_exists("c/up/TWO.BA0")) << log();  // TWO.BAD is the cut-out
    EXPECT_EQ(bytes_of("c/up/TWO.BA0"), two);

    // A program the scanner knows, with a clean ZIP behind it.
    clear_log();
    sfx("STUB.EXE", "c/src/CLEAN.ZIP", true);
    const std::string stub = bytes_of("c/up/STUB.EXE");
    write_host("c/db/test.hdb", "44d88612fea8a8f36de82e1278abb02f:68:Test.EICAR.MRV\n" + Md5Line(stub, "Test.Stub.MRV"));
    EXPECT_EQ(run({"STUB.EXE", "/N:1"}).exit_code, 1) << log();
    EXPECT_TRUE(logged(archive_line("STUB.EXE") + ".........Found Virus\r\n")) << log();
    EXPECT_FALSE(host_exists("c/up/STUB.EXE"));
    EXPECT_FALSE(host_exists("c/up/STUB.ZIP"));
    EXPECT_EQ(bytes_of("c/up/STUB.VIR"), stub);
}

TEST_F(SelfExtracting, PlainAndTruncatedProgramsAreScannedAndTheRunGoesOn) {
    with_modes(2, 2, 2);
    write_host("c/up/PLAIN.EXE", Stub());
    write_host("c/up/SHORT.EXE", "MZ\x01");
    zip("c/up/ZZZ.ZIP", {"README.TXT"});
    const auto r = run({"*.*", "/N:1"});
    EXPECT_EQ(r.exit_code, 0) << r.output << log();
    EXPECT_TRUE(logged(archive_line("PLAIN.EXE") + "No Problems detected\r\n")) << log();
    EXPECT_TRUE(logged(archive_line("SHORT.EXE") + "No Problems detected\r\n")) << log();
    EXPECT_TRUE(logged(archive_line("ZZZ.ZIP"))) << log();  // the run went on
    EXPECT_FALSE(host_exists("c/mrv/MRVHK001.ERR"));
    EXPECT_TRUE(host_exists("c/up/PLAIN.EXE"));
    EXPECT_TRUE(host_exists("c/up/SHORT.EXE"));
}

}  // namespace
}  // namespace mrv
