// A request to stop the run early, for a harness that runs the tool in-process (an
// interrupt from the user). Another thread raises it; the scoring and merge loops poll
// it at points where leaving loses nothing but the run itself. The tool never raises it.
#pragma once

// Raises or clears the request; safe from any thread.
void request_run_stop();
void clear_run_stop();

// Whether a stop was asked for. Cheap enough to ask once per matrix row.
bool run_stop_requested();

// Leaves the run as a fatal error does, without a message, when a stop was asked for.
// Only outside the parallel loops.
void leave_run_if_stop_requested();
