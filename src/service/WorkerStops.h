#pragma once
// The stop of several links at once: each is told to stop on a thread of its
// own, so that links hung in the library share one limit rather than take it
// in turn (16 hung links would otherwise hold a stop for 8 minutes).
#include <functional>
#include <vector>

#include "service/ServiceHost.h"

// Stops every worker, calling AProgress about once a second meanwhile; the
// result tells, per worker, whether it stopped (false: given up, to be kept
// alive). Returns once every worker's own stop limit has passed at the latest.
std::vector<bool> StopWorkersAtOnce(const std::vector<TLinkWorker*>& AWorkers, const std::function<void()>& AProgress);
