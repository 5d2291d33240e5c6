// A service locator for tests that serves its counting allocator and recording tracer
// (each can be withheld), and further services the test registers by interface id.
#pragma once

#include <atomic>
#include <utility>
#include <vector>

#include "oxa/iallocator.h"
#include "oxa/iservice_locator.h"
#include "oxa/itracer.h"
#include "support/counted.h"
#include "support/counting_allocator.h"
#include "support/recording_tracer.h"

namespace oxa::test {

class ServiceLocator : public Counted<IServiceLocator> {
 public:
  result_t GetInterface(iid_t iid, clsid_t, void** out) override {
    if (iid == iid_of<IAllocator> && serveAllocator) return allocator.QueryInterface(iid, out);
    if (iid == iid_of<ITracer> && serveTracer) return tracer.QueryInterface(iid, out);
    for (const auto& [id, service] : services)
      if (id == iid) return service->QueryInterface(iid, out);
    ++otherCalls;
    *out = nullptr;
    return eNoInterface;
  }

  CountingAllocator allocator;
  RecordingTracer tracer;
  bool serveAllocator = true;
  bool serveTracer = true;
  // Further services by interface id (not referenced: the test keeps them alive).
  std::vector<std::pair<iid_t, IObject*>> services;
  // Requests that found no service.
  std::atomic<int> otherCalls{0};
};

}  // namespace oxa::test
