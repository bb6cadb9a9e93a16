#pragma once

namespace quorvane {

// SIGTERM, SIGINT and SIGHUP quit the event loop (QCoreApplication::quit), so the application
// ends through its normal path instead of being cut off mid-write. The handler only writes to a
// pipe; a socket notifier reads it on the main thread. A second signal ends the process at once.
// Call once, after the application object.
void quitOnTerminationSignals();

} // namespace quorvane
