// A byte-stream pipe for the transport tests: one end of a Unix-domain socket pair, with a
// reading thread of its own that plays the reactor (it hands every chunk it reads to the
// installed endpoint, reports the end of the stream with OnClose(1) and a refused chunk
// with OnClose(2)). Sends are whole writes under the pipe's mutex. The pipe can hold back
// what it receives, to play a peer that never answers, and can cut what it reads into
// small chunks.
#pragma once

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "oxa/remoting/connection_info.h"
#include "oxa/remoting/iconnection_info_provider.h"
#include "oxa/remoting/itransport_out_pipe.h"
#include "oxa/rtl/ser_obj_descriptor.h"

namespace oxa::remoting::testing {

class SocketPipe final : public ITransportOutPipe, public IConnectionInfoProvider {
 public:
  explicit SocketPipe(int fd, std::string path) : m_fd(fd), m_path(std::move(path)) {
    m_reader = std::thread([this] { ReadLoop(); });
  }
  ~SocketPipe() {
    m_stop.store(true);
    ::shutdown(m_fd, SHUT_RDWR);
    m_reader.join();
    ::close(m_fd);
    SetEndpoint(nullptr);
  }

  // Counting only: the test owns the pipe.
  std::uint32_t AddRef() override { return static_cast<std::uint32_t>(++refs); }
  std::uint32_t Release() override { return static_cast<std::uint32_t>(--refs); }
  result_t QueryInterface(iid_t iid, void** out) override {
    if (iid == 0 || iid == iid_of<ITransportOutPipe>) {
      *out = static_cast<ITransportOutPipe*>(this);
    } else if (iid == iid_of<IConnectionInfoProvider> && offerInfo) {
      *out = static_cast<IConnectionInfoProvider*>(this);
    } else {
      *out = nullptr;
      return eNoInterface;
    }
    AddRef();
    return sOk;
  }

  result_t Send(const BufferList& buffers) override {
    std::lock_guard<std::mutex> lock(m_sendMutex);
    if (failSends.load()) return eConnectionClosing;
    for (const ByteRange& range : buffers) {
      const std::uint8_t* p = range.begin();
      std::size_t left = range.size();
      while (left > 0) {
        const ssize_t n = ::send(m_fd, p, left, MSG_NOSIGNAL);
        if (n <= 0) return eConnectionClosing;
        p += n;
        left -= static_cast<std::size_t>(n);
      }
    }
    ++sends;
    return sOk;
  }

  result_t SetEndpoint(IConnectionEndpoint* endpoint) override {
    if (endpoint) endpoint->AddRef();
    IConnectionEndpoint* previous;
    {
      std::lock_guard<std::mutex> lock(m_endpointMutex);
      previous = std::exchange(m_endpoint, endpoint);
    }
    if (previous) previous->Release();
    return sOk;
  }

  result_t GetConnectionInfo(anydescrptr_holder_t* out) override {
    static const SerObjDescriptor descriptor{UdsTransportConnectionInfo::kSerId, "UdsTransportConnectionInfo",
                                             sizeof(UdsTransportConnectionInfo), nullptr,
                                             &SerObjDescriptorImpl<UdsTransportConnectionInfo>::instance};
    if (!infoAllocator) return eNotSupported;
    auto* info = static_cast<UdsTransportConnectionInfo*>(descriptor.helper->Create(nullptr, infoAllocator));
    info->path = m_path.c_str();
    anydescrptr_holder_t holder(info, &descriptor, infoAllocator);
    out->swap(holder);
    return sOk;
  }

  // The socket fails under both ends: each reader sees the end of the stream.
  void HangUp() { ::shutdown(m_fd, SHUT_RDWR); }

  // Whether an endpoint is installed now.
  bool HasEndpoint() {
    std::lock_guard<std::mutex> lock(m_endpointMutex);
    return m_endpoint != nullptr;
  }

  std::atomic<int> refs{0};
  std::atomic<int> sends{0};
  std::atomic<bool> failSends{false};
  // Received bytes stay unread while set (a peer that does not answer).
  std::atomic<bool> holdBack{false};
  // Chunks handed to the endpoint are at most this long.
  std::atomic<std::size_t> chunk{8192};
  bool offerInfo = true;
  IAllocator* infoAllocator = nullptr;

 private:
  void ReadLoop() {
    std::uint8_t buffer[8192];
    while (!m_stop.load()) {
      // Like a pipe of the reactor, nothing is read while no endpoint is installed.
      if (holdBack.load() || !HasEndpoint()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        continue;
      }
      pollfd p{m_fd, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      const std::size_t want = std::min(sizeof buffer, chunk.load());
      const ssize_t n = ::recv(m_fd, buffer, want, 0);
      IConnectionEndpoint* endpoint = nullptr;
      {
        std::lock_guard<std::mutex> lock(m_endpointMutex);
        endpoint = m_endpoint;
        if (endpoint) endpoint->AddRef();
      }
      if (n <= 0) {
        if (endpoint && !m_stop.load()) {
          SetEndpoint(nullptr);
          endpoint->OnClose(1);
        }
        if (endpoint) endpoint->Release();
        return;
      }
      if (endpoint) {
        if (endpoint->OnData(buffer, buffer + n) < 0) {
          SetEndpoint(nullptr);
          endpoint->OnClose(2);
          refused.store(true);
        }
        endpoint->Release();
      }
    }
  }

 public:
  // The endpoint refused a chunk and the pipe closed.
  std::atomic<bool> refused{false};

 private:
  int m_fd;
  std::string m_path;
  std::mutex m_sendMutex;
  std::mutex m_endpointMutex;
  IConnectionEndpoint* m_endpoint = nullptr;
  std::atomic<bool> m_stop{false};
  std::thread m_reader;
};

// Two connected pipes.
struct SocketPipePair {
  SocketPipePair() {
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) std::abort();
    a = new SocketPipe(fds[0], "/run/test/a.sock");
    b = new SocketPipe(fds[1], "/run/test/b.sock");
  }
  ~SocketPipePair() {
    delete a;
    delete b;
  }
  SocketPipe* a;
  SocketPipe* b;
};

}  // namespace oxa::remoting::testing
