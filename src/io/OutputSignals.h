// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// SIGINT and SIGTERM while outputs are written. The temporary files of the atomic writer are
// registered here, so that a signal removes them before the program ends; the handlers only
// touch a fixed table and a few flags (async-signal-safe).
//
// Once InstallOutputSignalHandlers() has run:
// - SIGINT sets the interrupt flag: a running command ends at the end of its cycle (the batch
//   host asks InterruptRequested()) and the outputs of what ran are still written. A SIGINT that
//   arrives while the outputs are being written cancels those writes instead: every write in
//   progress fails with EINTR, its temporary is removed and the previous file stays.
// - SIGTERM removes every registered temporary and ends the program by SIGTERM.
// Without the handlers (the window, the tests) nothing here changes how a program behaves.

#include <signal.h>

namespace necksim {

void InstallOutputSignalHandlers();

// True once SIGINT has arrived.
bool InterruptRequested();

// From now on a SIGINT cancels the writes in progress (see above).
void BeginOutputPhase();
bool WritesCancelled();

// A registered temporary: removed by SIGTERM (and SIGINT's cancelled writes remove their own).
// Register with the signals blocked (TOutputSignalBlock) between creating the file and
// registering it, and between renaming it and releasing it. Returns -1 when the table is full;
// such a temporary is only left behind by a signal (its name shows what it is).
int RegisterTemporary(const char* path);
void ReleaseTemporary(int slot);

// Blocks SIGINT and SIGTERM for its lifetime.
class TOutputSignalBlock {
 public:
  TOutputSignalBlock();
  ~TOutputSignalBlock();
  TOutputSignalBlock(const TOutputSignalBlock&) = delete;
  TOutputSignalBlock& operator=(const TOutputSignalBlock&) = delete;

 private:
  sigset_t Saved;
};

}  // namespace necksim
