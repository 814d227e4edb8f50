// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A study's results table FILE written as its rows come, so that a study stopped by any means can
// be resumed and FILE itself is only ever a complete table (or its previous contents).
//
// Two files beside FILE, named after it:
// - FILE.partial: the table so far, byte for byte the beginning of what FILE gets (header and
//   rows), each run's rows written (write(2)) as they are appended: a process killed by any
//   signal loses nothing appended. Nothing removes it but a complete study.
// - FILE.partial.json: the study it belongs to (study/StudyIdentity.h), written before the first
//   row.
// Syncs: once PartialSyncInterval has passed since the last sync (or the start), the next append
// or Finish fdatasyncs the partial table (the first time with its identity and their directory),
// or at the Finish of a complete study the published FILE and its directory instead (then also
// when the partial table was ever synced: the table is durable before that copy goes). A lost
// machine loses at most the rows of the last interval; a study shorter than that syncs nothing.
// FILE is put in place through the atomic writer (io/AtomicFile.h: symlinks followed, permission
// bits kept) from the partial table: when the study is complete, after which both files go, or
// earlier with the "incomplete" line (a stop request), the partial files then staying.
//
// A resume reads the partial table back and keeps the longest beginning of it that is exactly
// what the writer writes for this study's runs in order: a torn or foreign line and everything
// after it are dropped, and so are the rows of the last run read (its last rows may be missing);
// the partial table is cut there and the study goes on from the next run.
//
// A FILE that is not a regular file (a device, a pipe) gets no partial table: its rows are
// written to it directly as they come, and it cannot be resumed.
//
// One study at a time writes a FILE: FILE.partial.lock is locked (flock) from Prepare to Finish
// or the end of the object, and a second study on the same FILE (a job requeued while the first
// still runs, the same command twice) is refused with TPartialBusy before it reads or changes
// anything. The lock file holds the holder's process id once it writes; the kernel lets go of
// the lock of a killed process, and the next study on FILE takes the file over. It is removed
// when the study that holds it ends, unless it was there before and the study was refused.

#include <chrono>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "io/AtomicFile.h"
#include "io/ResultsTable.h"
#include "study/StudyIdentity.h"

namespace necksim {

class TFdOStream;
class TResultsWriter;
struct TPartialScan;

inline constexpr std::chrono::seconds PartialSyncInterval{5};

// A resume refused: the partial table belongs to another study, or cannot be read as one's.
// Nothing was changed.
struct TPartialMismatch : std::invalid_argument {
  using std::invalid_argument::invalid_argument;
};

// Another study is writing the same FILE (it holds FILE.partial.lock). Nothing was changed.
struct TPartialBusy : TPartialMismatch {
  using TPartialMismatch::TPartialMismatch;
};

class TPartialResults {
 public:
  // FILE.partial and FILE.partial.json for the table FILE.
  static std::string PartialPath(const std::string& table);
  static std::string IdentityPath(const std::string& table);
  static std::string LockPath(const std::string& table);  // FILE.partial.lock
  // Whether `table` gets a partial table: a regular file, or none yet.
  static bool KeepsPartial(const std::string& table);

  TPartialResults(std::string table, TStudyIdentity identity);
  ~TPartialResults();  // the partial files stay; an unpublished FILE keeps its previous contents
  TPartialResults(const TPartialResults&) = delete;
  TPartialResults& operator=(const TPartialResults&) = delete;

  enum class TStart {
    Fresh,   // from the first run; an earlier partial table is replaced
    Resume,  // from the run after the kept ones; from the first run when there is none
  };
  // Checks that FILE can be written and starts the partial table (a device: opens it). Resume
  // throws TPartialMismatch (before anything is changed) for another study's partial table; both
  // starts throw TPartialBusy while another study writes FILE. False on a file error: Error()
  // and ProblemPath().
  bool Open(TStart start);
  // Open in two steps, for a face that makes other outputs in between: Prepare locks, reads and
  // checks (it throws TPartialMismatch as Open does, and changes nothing but the lock file, which
  // goes again if the study goes no further), Open() then starts.
  void Prepare(TStart start);
  bool Open();

  enum class TOpened {
    New,              // a new partial table (or FILE written directly)
    ReplacedEarlier,  // Fresh, an earlier partial table was there and is replaced
    NothingToResume,  // Resume, but there was no partial table
    Resumed,          // Resume: Kept() runs were taken up
  };
  TOpened Opened() const { return How; }
  std::int64_t Kept() const { return KeptRuns; }
  std::int64_t KeptFailed() const { return KeptFailedRuns; }  // kept runs whose rows hold an error
  // Runs in the table, kept and appended; the next Append is run Done().
  std::int64_t Done() const { return DoneRuns; }
  std::int64_t Total() const { return Identity.Runs(); }

  // The rows of run Done(), written out at once. False once a write failed (Error()).
  bool Append(const std::vector<TResultRow>& rows);
  // Puts FILE in place: the rows so far, with the "incomplete" line when Done() < Total(); a
  // complete study's partial files are removed. False: Error(), ProblemPath().
  bool Finish();

  int Error() const { return ErrorNumber; }  // errno of the first failure, 0 when none
  const std::string& ProblemPath() const { return Problem; }
  bool Good() const { return ErrorNumber == 0 && !Finished; }

 private:
  bool Fail(const std::string& path, int error);
  void Lock();
  void Unlock();
  void CheckPartial();  // Prepare's reading of the partial table to resume
  bool StartFresh();
  bool TakeUp(const TPartialScan& scan);
  bool SyncDue() const;
  bool Sync();
  bool CopyPartial(std::ostream& out);
  std::string Table, Partial, IdentityFile, LockFile;
  int LockFd = -1;  // FILE.partial.lock, locked
  // The lock file is this object's to remove when it lets go: it made the file, or its study
  // started writing (a lock file a killed study left is taken over).
  bool OwnsLockFile = false;
  TStudyIdentity Identity;
  TAtomicFile File;
  bool Direct = false;  // FILE is written as the rows come, without a partial table
  int Fd = -1;          // the partial table, read and appended
  std::unique_ptr<TFdOStream> Out;
  std::unique_ptr<TResultsWriter> Writer;
  std::chrono::steady_clock::time_point LastSync;
  TOpened How = TOpened::New;
  bool Prepared = false;
  bool Synced = false;                 // the identity and the directory were synced
  std::unique_ptr<TPartialScan> Scan;  // Prepare's reading of a partial table to resume
  std::int64_t KeptRuns = 0, KeptFailedRuns = 0, DoneRuns = 0;
  bool Finished = false;
  int ErrorNumber = 0;
  std::string Problem;
};

}  // namespace necksim
