// The statistics of a connection, transport connection or server.
#pragma once

#include "oxa/remoting/remoting_statistic.h"
#include "oxa/rtl/iobject.h"

namespace oxa::remoting {

class IRemotingStatisticProvider : public IObject {
 public:
  OXA_INTERFACE_ID(0x3e048549u);
  // The counters, time fields in seconds.
  virtual result_t GetStatistic(RemotingStatistic* statistic) = 0;

 protected:
  ~IRemotingStatisticProvider() = default;
};

}  // namespace oxa::remoting
