// The leftover search's reader of traces: every whole trace that names an uninstall entry (a trace
// that is refused is no evidence), read with what each of its records says now on this machine.
#pragma once

#include <string>
#include <vector>

#include "workflows/trace_evidence.h"

// The evidence of every trace naming the entry (source as the uninstall sources number them, key name
// without regard to case), newest trace first and each item once (TraceEvidence_Merge). False when no
// whole trace names the entry.
bool TraceEvidence_ForEntry(int source, const std::string& keyName, std::vector<TraceEvidence>* items);

// This machine as it is now: the file system through the wide calls (UTF-8 paths as traces hold
// them), the registry in the view of each root, values as the registry holds them.
TraceNow TraceEvidence_MachineNow();
