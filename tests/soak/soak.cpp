// tw_soak: the window program held for a long time against a device that
// misbehaves. The real TfrmMain (offscreen) talks to kxsim on a link that
// keeps its path while the simulator is stopped and started again; every few
// seconds the device switches at random between behaving, noise, answers in
// bursts, silence, garbled answers and a pulled cable, and the technician's
// part is played here: connecting again, typing the password when asked,
// reading now and then, writing less often.
//
// What it watches:
//  - a success text ("Конфигурация прочитана успешно!", "Конфигурация
//    записана успешно!") for a step whose answer the device did not send whole
//    (kxsim counts what it confirmed; asked before and after each step);
//  - the window waiting on the device longer than the longest exchange the
//    protocol allows (a step without an answer, a login nobody answers, a
//    behaving device not found);
//  - its resident memory and open descriptors, taken each time at the same
//    point (logged in, nothing asked, the simulator running).
//
//   tw_soak MINUTES [SEED]
// Prints a report every ten minutes and at the end; exits 1 when a limit is
// broken (for runs of 60 minutes or more also anonymous memory grown by 1 MB or more
// after the first ten minutes, or a changed descriptor count).
#include <malloc.h>
#include <unistd.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QPixmapCache>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <QToolButton>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "link/codec.h"
#include "link/thread_com.h"
#include "recording_prompts.h"
#include "session/outcome.h"
#include "session/protocol.h"
#include "ui/login_dialog.h"

namespace {

using TMs = qint64;

// The longest the window may wait on the device for one answer: the first
// byte of a configuration write's answer, the longest answer the exchange
// thread collects at 38400 baud, and the silence that ends it.
constexpr TMs kByteNs = 10'000'000'000LL / 38400;
constexpr TMs kLongestWaitMs = TThreadCom::kFirstReadConfigWrite +
                               static_cast<TMs>(TThreadCom::kBufferSize) * kByteNs / 1'000'000 +
                               TThreadCom::kFollowUpRead;
constexpr TMs kReportEveryMs = 10 * 60 * 1000;
constexpr TMs kWarmUpMs = 60 * 1000;
constexpr TMs kHelpersWaitMs = 60 * 1000;
constexpr const char* kPassword = kDefaultPassword;

// What the device does for a while.
enum class TBehaviour { Behaving, Noise, Bursts, Silence, Garbled, Pulled };

const char* Name(TBehaviour b) {
  switch (b) {
    case TBehaviour::Behaving:
      return "behaving";
    case TBehaviour::Noise:
      return "noise";
    case TBehaviour::Bursts:
      return "bursts";
    case TBehaviour::Silence:
      return "silence";
    case TBehaviour::Garbled:
      return "garbled";
    default:
      return "pulled cable";
  }
}

// What kxsim has seen and confirmed so far.
struct TCounts {
  long Requests = 0;
  long Reads = 0;
  long Writes = 0;
};

// The program's memory at one moment. Resident memory also counts the pages
// of shared libraries the program has touched so far (code paths taken for
// the first time late in a run add to it); the anonymous part is what the
// program itself holds (heap, stacks), and the heap in use what its
// allocations hold now (every thread's arena, large blocks such as the
// window's backing store included). All but the first heap figure are taken
// with Qt's pixmap cache emptied.
struct TMemory {
  std::size_t Resident = 0;
  std::size_t Anonymous = 0;
  std::size_t Heap = 0;              // Qt's pixmap cache included
  std::size_t HeapWithoutCache = 0;  // the rest: after the cache is emptied
  int Arenas = 0;                    // the allocator's arenas, one per thread at most
};

// Bytes the allocator has handed out and not had back, over every arena: the
// main one, the arenas of the other threads (the exchange thread's among
// them), and blocks mapped on their own. mallinfo2 sees the main arena only;
// malloc_info reports them all: in use = what the arenas hold from the
// system, less what lies free in them, plus the blocks mapped on their own.
std::size_t HeapInUse(int* arenas = nullptr) {
  char* text = nullptr;
  std::size_t length = 0;
  FILE* out = open_memstream(&text, &length);
  if (out == nullptr) return 0;
  malloc_info(0, out);
  std::fclose(out);
  const std::string info(text, length);
  std::free(text);
  // The totals follow the last arena.
  const std::size_t totals = info.rfind("</heap>");
  const auto figure = [&](const std::string& tag) -> std::size_t {
    const std::size_t at = info.find(tag, totals == std::string::npos ? 0 : totals);
    if (at == std::string::npos) return 0;
    const std::size_t size = info.find("size=\"", at);
    return size == std::string::npos ? 0 : std::strtoull(info.c_str() + size + 6, nullptr, 10);
  };
  const std::size_t held = figure("<system type=\"current\"");
  const std::size_t free = figure("<total type=\"fast\"") + figure("<total type=\"rest\"");
  if (arenas != nullptr) {
    *arenas = 0;
    for (std::size_t at = info.find("<heap nr="); at != std::string::npos;
         at = info.find("<heap nr=", at + 1))
      ++*arenas;
  }
  return held - std::min(held, free) + figure("<total type=\"mmap\"");
}

TMemory MemoryNow() {
  TMemory memory;
  memory.Heap = HeapInUse();
  // Qt keeps what it drew (icons, styled buttons, shadows) in its pixmap
  // cache up to the cache's limit (10 MB unless set): filling it is no leak
  // of the program's, so the cache is emptied before the rest is measured.
  QPixmapCache::clear();
  malloc_trim(0);
  memory.HeapWithoutCache = HeapInUse(&memory.Arenas);
  std::ifstream status("/proc/self/status");
  std::string line;
  const auto kb = [&](const char* name, std::size_t& into) {
    if (line.rfind(name, 0) == 0)
      into = std::strtoull(line.c_str() + std::strlen(name), nullptr, 10) * 1024;
  };
  while (std::getline(status, line)) {
    kb("VmRSS:", memory.Resident);
    kb("RssAnon:", memory.Anonymous);
  }
  return memory;
}

std::string Mb(std::size_t bytes) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f MB", static_cast<double>(bytes) / 1048576.0);
  return text;
}

// What each open descriptor is ("3 pipe:[1234]"), the listing's own left out.
std::vector<std::string> OpenDescriptors() {
  std::vector<std::string> open;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    const auto target = std::filesystem::read_symlink(entry.path(), error);
    if (!error) open.push_back(entry.path().filename().string() + " " + target.string());
  }
  // The directory being read is not kept open.
  std::erase_if(open, [](const std::string& fd) { return fd.ends_with("/fd"); });
  return open;
}

// Threads of the process by name: {all, Qt's pooled helpers}. Qt's raster
// painter hands large drawings to a pool of helper threads that end after
// 30 s without work; each holds an event descriptor and a stack while alive.
std::pair<int, int> ThreadsNow() {
  int all = 0, pooled = 0;
  std::error_code error;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
    std::ifstream comm(task.path() / "comm");
    std::string name;
    std::getline(comm, name);
    ++all;
    if (name == "Thread (pooled)") ++pooled;
  }
  return {all, pooled};
}

// The simulator as a child process on a link with a fixed path.
class TSimProcess {
 public:
  TSimProcess(QString program, QString link)
      : FProgram(std::move(program)), FLink(std::move(link)) {}

  bool Running() const { return FProcess != nullptr; }
  int Generation() const { return FGeneration; }

  bool Start() {
    FProcess = std::make_unique<QProcess>();
    FProcess->setProgram(FProgram);
    FProcess->setArguments({"--link", FLink, "--commands", "--key-every", "13"});
    FProcess->start();
    ++FGeneration;
    // The first line is the terminal's path: the link is there by then.
    if (!FProcess->waitForStarted(5000) || !ReadLine().has_value()) {
      std::fprintf(stderr, "soak: kxsim did not start: %s\n",
                   FProcess->readAllStandardError().constData());
      return false;
    }
    return true;
  }

  void Behave(const std::string& line) {
    if (FProcess) FProcess->write((line + "\n").c_str());
  }

  // What the running simulator has confirmed so far.
  std::optional<TCounts> Counts() {
    if (!FProcess) return std::nullopt;
    FProcess->write("counts\n");
    for (;;) {
      const std::optional<std::string> line = ReadLine();
      if (!line) return std::nullopt;
      TCounts counts;
      std::istringstream words(*line);
      std::string word;
      if (words >> word >> counts.Requests >> counts.Reads >> counts.Writes && word == "counts")
        return counts;
    }
  }

  // Stops it as a pulled cable does; what it confirmed in its life.
  std::optional<TCounts> Stop() {
    if (!FProcess) return std::nullopt;
    FProcess->terminate();
    std::optional<TCounts> counts;
    if (FProcess->waitForFinished(10000)) {
      // "kxsim: остановлен, запросов: N, подтверждено чтений: R, записей: W":
      // the three numbers of its last line, in that order.
      const std::string text = FProcess->readAllStandardError().toStdString();
      std::vector<long> numbers;
      for (std::size_t at = text.rfind("запросов: "); at < text.size(); ++at) {
        if (!std::isdigit(static_cast<unsigned char>(text[at]))) continue;
        std::size_t used = 0;
        numbers.push_back(std::stol(text.substr(at), &used));
        at += used;
      }
      if (numbers.size() == 3) counts = TCounts{numbers[0], numbers[1], numbers[2]};
    } else {
      FProcess->kill();
      FProcess->waitForFinished(5000);
    }
    FProcess.reset();
    // kxsim takes its link away; one left by a simulator that died is not
    // the device either.
    QFile::remove(FLink);
    return counts;
  }

 private:
  std::optional<std::string> ReadLine() {
    QDeadlineTimer deadline(5000);
    while (!FProcess->canReadLine()) {
      if (deadline.hasExpired() || FProcess->state() == QProcess::NotRunning) return std::nullopt;
      FProcess->waitForReadyRead(static_cast<int>(deadline.remainingTime()));
    }
    return FProcess->readLine().trimmed().toStdString();
  }

  QString FProgram;
  QString FLink;
  std::unique_ptr<QProcess> FProcess;
  int FGeneration = 0;
};

// One read or write asked through the window and not yet ended.
struct TStepWatch {
  bool Write = false;
  int Generation = 0;
  TCounts Before;
  TMs Started = 0;
};

class TSoak {
 public:
  TSoak(TMs durationMs, unsigned seed, QString kxsim, QString link)
      : FDurationMs(durationMs),
        FRandom(seed),
        FLink(link),
        FSim(std::move(kxsim), std::move(link)),
        FWindow(&FPrompts, [this] { return Ports(); }) {}

  int Run() {
    FClock.start();
    FWindow.show();
    if (!FSim.Start()) return 1;
    FNextSwitch = Later(3000, 8000);
    FNextStep = Later(1000, 3000);
    FNextReport = kReportEveryMs;
    FSampleWanted = true;  // the starting figures
    while (FClock.elapsed() < FDurationMs) Tick();
    // The closing figures are taken as the opening ones were.
    FSwitching = false;
    if (!FSim.Running()) FSim.Start();
    FSim.Behave("behave");
    FBehaviour = TBehaviour::Behaving;
    FSampleWanted = true;
    const TMs end = FClock.elapsed() + 120000;
    while ((FSampleWanted || FStep) && FClock.elapsed() < end) Tick();
    EndGeneration(FSim.Stop());
    Report(true);
    return Broken() ? 1 : 0;
  }

 private:
  std::vector<std::string> Ports() const {
    if (QFileInfo::exists(FLink)) return {FLink.toStdString()};
    return {};
  }

  TMs Later(TMs low, TMs high) {
    return FClock.elapsed() + std::uniform_int_distribution<TMs>(low, high)(FRandom);
  }
  bool Chance(int percent) { return std::uniform_int_distribution<int>(0, 99)(FRandom) < percent; }

  void Tick() {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(5);
    const TMs now = FClock.elapsed();
    ReadBoxes();
    WatchStates(now);
    if (FStep && (FWindow.PendingSteps() == 0 || !FWindow.IsSerialOpen())) EndStep();
    if (FSwitching && now >= FNextSwitch) Switch(now);
    if (!FSim.Running() && now >= FRestartAt) {
      FSim.Start();
      FBehaviour = TBehaviour::Behaving;
      FBehavingSince = now;
    }
    Technician(now);
    if (FStartFds.empty() && now >= kWarmUpMs) FSampleWanted = true;
    if (FSampleWanted && FSampleWantedSince < 0) FSampleWantedSince = now;
    // The figures wait for Qt's painting helpers to have ended (a minute at most).
    if (FSampleWanted && Canonical() &&
        (ThreadsNow().second == 0 || now - FSampleWantedSince >= kHelpersWaitMs))
      Sample();
    if (now >= FNextReport) {
      FNextReport += kReportEveryMs;
      FReportWanted = true;
      FSampleWanted = true;
    }
    if (FReportWanted && !FSampleWanted) {
      FReportWanted = false;
      Report(false);
    }
  }

  // Logged in, nothing asked, the simulator running: the same point each time.
  bool Canonical() const {
    return FSim.Running() && FWindow.LinkState() == lsLoggedIn && FWindow.PendingSteps() == 0 &&
           !FStep;
  }

  void Sample() {
    FSampleWanted = false;
    FSampleWantedSince = -1;
    FThreads = ThreadsNow();
    // Memory the allocator keeps free is not the window's: only what is in use counts.
    malloc_trim(0);
    const TMemory rss = MemoryNow();
    const std::vector<std::string> fds = OpenDescriptors();
    if (FStartRss.Resident == 0) {
      FStartRss = rss;
      FFirstFds = fds.size();
    }
    // Qt starts some of its helpers only with the first dialogs and
    // connections: descriptors are held against those after a minute.
    if (FStartFds.empty() && FClock.elapsed() >= kWarmUpMs) FStartFds = fds;
    if (FTenMinuteRss.Resident == 0 && FClock.elapsed() >= kReportEveryMs) FTenMinuteRss = rss;
    FRss = rss;
    FFds = fds;
  }

  // The device changes its ways; a report waits for a behaving device.
  void Switch(TMs now) {
    FNextSwitch = Later(2000, 9000);
    if (FSampleWanted) {
      if (FSim.Running()) FSim.Behave("behave");
      FBehaviour = TBehaviour::Behaving;
      return;
    }
    if (!FSim.Running()) return;  // still unplugged
    static const TBehaviour choices[] = {
        TBehaviour::Behaving, TBehaviour::Behaving, TBehaviour::Noise, TBehaviour::Bursts,
        TBehaviour::Silence,  TBehaviour::Garbled,  TBehaviour::Pulled};
    const TBehaviour next =
        choices[std::uniform_int_distribution<std::size_t>(0, std::size(choices) - 1)(FRandom)];
    ++FSwitches[static_cast<int>(next)];
    if (next == TBehaviour::Pulled) {
      EndGeneration(FSim.Stop());
      // Now and then plugged back at once, as a loose plug does.
      FRestartAt = Chance(30) ? Later(50, 300) : Later(500, 4000);
    } else {
      FSim.Behave(BehaviourLine(next));
    }
    if (next != TBehaviour::Behaving && next != TBehaviour::Bursts)
      FBehavingSince = -1;
    else if (FBehavingSince < 0)
      FBehavingSince = now;
    FBehaviour = next;
  }

  std::string BehaviourLine(TBehaviour b) {
    switch (b) {
      case TBehaviour::Noise:
        return "noise " + HexEncode(RandomBytes(1, 12, false));
      case TBehaviour::Bursts:
        return "bursts " + std::to_string(std::uniform_int_distribution<int>(2, 8)(FRandom)) + " " +
               std::to_string(std::uniform_int_distribution<int>(0, 60)(FRandom));
      case TBehaviour::Silence:
        return "silent";
      case TBehaviour::Garbled:
        return "garble " + HexEncode(Garbled());
      default:
        return "behave";
    }
  }

  std::string RandomBytes(int low, int high, bool frameMarks) {
    std::string bytes(
        static_cast<std::size_t>(std::uniform_int_distribution<int>(low, high)(FRandom)), '\0');
    for (char& c : bytes) {
      c = static_cast<char>(std::uniform_int_distribution<int>(0, 255)(FRandom));
      // Outside a frame's marks noise never starts an answer of its own.
      if (!frameMarks && (c == '<' || c == '>')) c = '.';
    }
    return bytes;
  }

  // An answer no step may succeed on: cut short, with a length its bytes
  // do not fill, a frame of no status, or junk.
  std::string Garbled() {
    const std::string shapes[] = {
        "<ok<>",
        "<ok",
        "<config<#" + std::string(4, '\x7f'),
        "<config<#\x10" + RandomBytes(1, 8, false) + ">>",
        "<error<" + RandomBytes(0, 6, false) + ">>",
        "<version<#\x04\x05>>",
        "<<>>",
        RandomBytes(1, 40, true),
    };
    std::string answer =
        shapes[std::uniform_int_distribution<std::size_t>(0, std::size(shapes) - 1)(FRandom)];
    // Random bytes could by chance spell a whole "ok": that would be the
    // device saying yes, not a garbled answer.
    for (std::size_t at = answer.find("<ok<>>"); at != std::string::npos;
         at = answer.find("<ok<>>"))
      answer[at + 4] = '.';
    return answer;
  }

  // The technician: connects again after a lost link, types the password
  // when asked, reads now and then and writes less often.
  void Technician(TMs now) {
    if (FWindow.LinkState() == lsDisconnected && !FWindow.IsSerialOpen()) {
      if (FReconnectAt < 0) FReconnectAt = Later(500, 2000);
      if (now >= FReconnectAt) {
        FReconnectAt = -1;
        FWindow.btnConnect->click();
        if (FWindow.IsSerialOpen()) ++FConnects;
      }
      return;
    }
    TfrmLogin* login = FWindow.LoginDialog();
    if (FWindow.LinkState() == lsAwaitingLogin && login != nullptr && login->isVisible()) {
      if (FLoginAt < 0) FLoginAt = Later(500, 2000);
      if (now >= FLoginAt && FWindow.PendingSteps() == 0) {
        FLoginAt = -1;
        login->edtPass->setText(QString::fromLatin1(kPassword));
        login->btnOK->click();
      }
      return;
    }
    FLoginAt = -1;
    // While figures are wanted the window is left alone, so that they are taken at rest.
    if (FStep || FSampleWanted || now < FNextStep || FWindow.LinkState() != lsLoggedIn ||
        FWindow.PendingSteps() != 0 || !FWindow.btnConfigRead->isEnabled() || !FSim.Running())
      return;
    const std::optional<TCounts> before = FSim.Counts();
    if (!before) return;
    FStep = TStepWatch{Chance(25), FSim.Generation(), *before, now};
    FNextStep = Later(1500, 5000);
    ++(FStep->Write ? FWritesTried : FReadsTried);
    FClaimed = false;
    (FStep->Write ? FWindow.btnConfigSave : FWindow.btnConfigRead)->click();
    if (FWindow.PendingSteps() == 0) FStep.reset();  // nothing went out
  }

  void ReadBoxes() {
    for (const TBox& box : FPrompts.Boxes) {
      const std::string text = box.Text.toStdString();
      const bool read = text == kConfigReadText;
      const bool written = text == kConfigWrittenText;
      if (!read && !written) continue;
      if (!FStep || FStep->Write != written) {
        // A success text nobody asked for at this moment.
        ++FFalseSuccesses;
        Note("a success text with no such step under way: " + text);
        continue;
      }
      FClaimed = true;
    }
    FPrompts.Boxes.clear();
  }

  // The step has ended: a success the device did not confirm is false.
  void EndStep() {
    const TStepWatch step = *FStep;
    FStep.reset();
    if (!FClaimed) return;
    ++(step.Write ? FWritesDone : FReadsDone);
    std::optional<TCounts> after;
    if (FSim.Running() && FSim.Generation() == step.Generation)
      after = FSim.Counts();
    else if (FEnded && FEnded->first == step.Generation)
      after = FEnded->second;
    if (!after) {
      ++FUnjudged;
      return;
    }
    const long confirmed =
        step.Write ? after->Writes - step.Before.Writes : after->Reads - step.Before.Reads;
    if (confirmed < 1) {
      ++FFalseSuccesses;
      Note(std::string("a ") + (step.Write ? "write" : "read") +
           " shown as done that the device did not confirm (" + Name(FBehaviour) + ")");
    }
  }

  void EndGeneration(const std::optional<TCounts>& counts) {
    if (!counts) {
      Note("kxsim gave no counts when stopped");
      return;
    }
    FExchanges += counts->Requests;
    FEnded = {FSim.Generation(), *counts};
  }

  // Waiting on the device for longer than any answer takes.
  void WatchStates(TMs now) {
    const std::size_t pending = FWindow.PendingSteps();
    if (pending != FPendingSeen || pending == 0) {
      FPendingSeen = pending;
      FPendingSince = now;
    }
    Held("a step waiting for its answer", pending > 0, now, FPendingSince, FPendingFlagged);
    const bool answering = FBehavingSince >= 0 && FSim.Running();
    const TMs since = std::max(FBehavingSince, FConnectingSince);
    const bool connecting = FWindow.LinkState() == lsConnecting && FWindow.IsSerialOpen();
    if (!connecting) FConnectingSince = now;
    Held("connecting to a behaving device", connecting && answering, now, since,
         FConnectingFlagged);
    const TfrmLogin* login = FWindow.LoginDialog();
    const bool waitingLogin = FWindow.LinkState() == lsAwaitingLogin && pending == 0 &&
                              (login == nullptr || !login->isVisible());
    if (!waitingLogin) FLoginSince = now;
    Held("awaiting a login nobody answers", waitingLogin, now, FLoginSince, FLoginFlagged);
  }

  void Held(const char* what, bool holding, TMs now, TMs since, bool& flagged) {
    if (!holding) {
      flagged = false;
      return;
    }
    if (flagged || now - since <= kLongestWaitMs) return;
    flagged = true;
    ++FStuck;
    Note(std::string("stuck ") + std::to_string((now - since) / 1000) + " s: " + what +
         " (device " + Name(FBehaviour) + "; " + Situation() + ")");
  }

  // What the window holds, for a note about it.
  std::string Situation() const {
    return "link state " + std::to_string(FWindow.LinkState()) + ", port " +
           (FWindow.IsSerialOpen() ? "open" : "closed") + ", " +
           std::to_string(FWindow.PendingSteps()) + " steps asked, link " +
           (QFileInfo::exists(FLink) ? "there" : "gone") + ", simulator " +
           std::to_string(FSim.Generation());
  }

  void Note(const std::string& text) {
    std::printf("  [%6.1f min] %s\n", static_cast<double>(FClock.elapsed()) / 60000.0,
                text.c_str());
    std::fflush(stdout);
  }

  bool MemoryJudged() const { return FDurationMs >= 60 * 60 * 1000 && FTenMinuteRss.Resident != 0; }

  // What the program holds more than at ten minutes: its anonymous memory
  // (library pages touched late are no growth of its own).
  long RssGrowth() const {
    return static_cast<long>(FRss.Anonymous) - static_cast<long>(FTenMinuteRss.Anonymous);
  }

  bool Broken() const {
    if (FFalseSuccesses > 0 || FStuck > 0 || FStartRss.Resident == 0 || FStartFds.empty())
      return true;
    if (FDurationMs >= 60 * 60 * 1000)
      return !MemoryJudged() || RssGrowth() >= 1024 * 1024 || FFds.size() != FStartFds.size();
    return false;
  }

  void Report(bool last) {
    const std::optional<TCounts> live = FSim.Running() ? FSim.Counts() : std::nullopt;
    const long exchanges = FExchanges + (live ? live->Requests : 0);
    std::printf("%s after %.1f min\n", last ? "soak: end" : "soak: report",
                static_cast<double>(FClock.elapsed()) / 60000.0);
    std::printf("  exchanges (requests the device saw) %ld, connections %ld\n", exchanges,
                FConnects);
    std::printf("  reads tried %ld succeeded %ld; writes tried %ld succeeded %ld\n", FReadsTried,
                FReadsDone, FWritesTried, FWritesDone);
    std::printf("  false successes %ld (unjudged %ld); states held past %lld ms: %ld\n",
                FFalseSuccesses, FUnjudged, static_cast<long long>(kLongestWaitMs), FStuck);
    std::printf("  behaviours:");
    for (int b = 0; b <= static_cast<int>(TBehaviour::Pulled); ++b)
      std::printf(" %s %ld%s", Name(static_cast<TBehaviour>(b)), FSwitches[b],
                  b == static_cast<int>(TBehaviour::Pulled) ? "\n" : ",");
    const bool ten = FTenMinuteRss.Resident != 0;
    const std::pair<const char*, std::size_t TMemory::*> kinds[] = {
        {"resident memory", &TMemory::Resident},
        {"anonymous memory", &TMemory::Anonymous},
        {"heap in use", &TMemory::Heap},
        {"heap in use without Qt's pixmap cache", &TMemory::HeapWithoutCache}};
    for (const auto& [name, part] : kinds)
      std::printf("  %s start %s, at 10 min %s, now %s\n", name, Mb(FStartRss.*part).c_str(),
                  ten ? Mb(FTenMinuteRss.*part).c_str() : "-", Mb(FRss.*part).c_str());
    if (ten)
      std::printf("  anonymous memory grown after the first ten minutes %+ld bytes\n", RssGrowth());
    std::printf("  open descriptors first %zu, after the first minute %zu, now %zu\n", FFirstFds,
                FStartFds.size(), FFds.size());
    std::printf("  threads when measured %d (Qt's painting helpers %d), allocator arenas %d\n",
                FThreads.first, FThreads.second, FRss.Arenas);
    if (FFds.size() != FStartFds.size()) {
      for (const std::string& fd : FStartFds) std::printf("    at start: %s\n", fd.c_str());
      for (const std::string& fd : FFds) std::printf("    now: %s\n", fd.c_str());
    }
    if (last) std::printf("soak: %s\n", Broken() ? "LIMIT BROKEN" : "ok");
    std::fflush(stdout);
  }

  const TMs FDurationMs;
  std::mt19937 FRandom;
  QString FLink;
  TSimProcess FSim;
  TRecordingPrompts FPrompts;
  TfrmMain FWindow;
  QElapsedTimer FClock;

  bool FSwitching = true;
  TBehaviour FBehaviour = TBehaviour::Behaving;
  TMs FBehavingSince = 0;
  TMs FNextSwitch = 0;
  TMs FRestartAt = 0;
  TMs FNextStep = 0;
  TMs FNextReport = 0;
  TMs FReconnectAt = -1;
  TMs FLoginAt = -1;
  std::optional<TStepWatch> FStep;
  bool FClaimed = false;
  std::optional<std::pair<int, TCounts>> FEnded;  // the last stopped simulator's counts
  bool FSampleWanted = false;
  TMs FSampleWantedSince = -1;
  std::pair<int, int> FThreads;
  bool FReportWanted = false;

  std::size_t FPendingSeen = 0;
  TMs FPendingSince = 0;
  TMs FConnectingSince = 0;
  TMs FLoginSince = 0;
  bool FPendingFlagged = false;
  bool FConnectingFlagged = false;
  bool FLoginFlagged = false;

  long FExchanges = 0;
  long FConnects = 0;
  long FReadsTried = 0;
  long FReadsDone = 0;
  long FWritesTried = 0;
  long FWritesDone = 0;
  long FFalseSuccesses = 0;
  long FUnjudged = 0;
  long FStuck = 0;
  long FSwitches[6] = {};
  TMemory FStartRss;
  TMemory FTenMinuteRss;
  TMemory FRss;
  std::size_t FFirstFds = 0;
  std::vector<std::string> FStartFds;  // after the first minute
  std::vector<std::string> FFds;
};

// The offscreen platform says at every dialog that it cannot raise it; the
// rest of what Qt says goes through.
void QuietOffscreen(QtMsgType type, const QMessageLogContext&, const QString& text) {
  if (text.startsWith("This plugin does not support")) return;
  std::fprintf(stderr, "qt(%d): %s\n", static_cast<int>(type), text.toLocal8Bit().constData());
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  if (argc < 2) {
    std::fprintf(stderr, "usage: tw_soak MINUTES [SEED]\n");
    return 2;
  }
  const double minutes = std::atof(argv[1]);
  const unsigned seed =
      argc > 2 ? static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10)) : std::random_device()();
  if (minutes <= 0) {
    std::fprintf(stderr, "tw_soak: MINUTES must be above 0\n");
    return 2;
  }
  qInstallMessageHandler(QuietOffscreen);
  QApplication app(argc, argv);
  QTemporaryDir dir;
  if (!dir.isValid()) return 1;
  // The window records every operation: into this run's own register.
  qputenv("XDG_DATA_HOME", (dir.path() + "/data").toLocal8Bit());
  qputenv("XDG_CONFIG_HOME", (dir.path() + "/config").toLocal8Bit());
  qunsetenv("TUNEWELL_REGISTER");
  std::printf("soak: %.1f min, seed %u, longest wait %lld ms\n", minutes, seed,
              static_cast<long long>(kLongestWaitMs));
  std::fflush(stdout);
  TSoak soak(static_cast<TMs>(minutes * 60000.0), seed, QString::fromUtf8(TW_KXSIM_PATH),
             dir.filePath("kx"));
  return soak.Run();
}
