// The request payloads and the status-and-handle reply, byte for byte, and the checks a
// serving side makes on a request before it looks at its handle.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "oxa/remoting/call_messages.h"
#include "support/recording_tracer.h"

namespace {

using namespace oxa;
using namespace oxa::remoting;
using Bytes = std::vector<std::uint8_t>;

Bytes Of(const types::byte_vector_t& v) { return Bytes(v.begin(), v.end()); }

TEST(CallMessages, CallRequestBytes) {
  struct Case {
    const char* name;
    std::uint64_t handle;
    std::uint16_t method;
    Bytes arguments;
    Bytes expected;
  };
  const std::vector<Case> cases = {
      {"no arguments, service call", 1, 0, {},
       {1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"handle low word first, method and length little-endian", 0x0000000500000003ull, 0x03e8,
       {0x01, 0x00, 0x00, 0x00, 0x00},
       {1, 0, 0, 0, 3, 0, 0, 0, 5, 0, 0, 0, 0xe8, 0x03, 5, 0, 0, 0, 0x01, 0x00, 0x00, 0x00, 0x00}},
      {"largest handle and method", 0xffffffffffffffffull, 0xffff, {0xaa},
       {1, 0, 0, 0, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 1, 0, 0, 0, 0xaa}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    types::byte_vector_t out;
    ASSERT_EQ(BuildCallRequest(c.handle, c.method, c.arguments.data(), static_cast<std::uint32_t>(c.arguments.size()),
                               out),
              sOk);
    EXPECT_EQ(Of(out), c.expected);

    // What was built parses back to the same request.
    RemoteRequest request;
    ASSERT_EQ(ParseRequest(out.data(), out.size(), &request), sOk);
    EXPECT_EQ(request.kind, kCallRequestKind);
    EXPECT_EQ(request.handle, c.handle);
    EXPECT_EQ(request.methodId, c.method);
    EXPECT_EQ(Bytes(request.arguments, request.arguments + request.argumentsLength), c.arguments);
  }
}

TEST(CallMessages, ReleaseRequestBytes) {
  std::uint8_t out[kReleaseRequestSize];
  WriteReleaseRequest(out, 0x1122334455667788ull, 0x01020304u);
  EXPECT_EQ(Bytes(out, out + sizeof out),
            (Bytes{2, 0, 0, 0, 0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11, 0x04, 0x03, 0x02, 0x01}));

  RemoteRequest request;
  ASSERT_EQ(ParseRequest(out, sizeof out, &request), sOk);
  EXPECT_EQ(request.kind, kReleaseRequestKind);
  EXPECT_EQ(request.handle, 0x1122334455667788ull);
  EXPECT_EQ(request.count, 0x01020304u);
}

TEST(CallMessages, StatusHandleReplyBytes) {
  // A longer reply is cut to 12 bytes, a shorter one grows with the fields written over it.
  for (std::uint32_t before : {0u, 5u, 20u}) {
    SCOPED_TRACE(before);
    types::byte_vector_t reply(before, 0xee);
    ASSERT_EQ(WriteStatusHandleReply(reply, eRemoteCallFailed, 0x0000000100000007ull), sOk);
    EXPECT_EQ(Of(reply), (Bytes{0x24, 0x02, 0x02, 0x80, 7, 0, 0, 0, 1, 0, 0, 0}));
  }

  const Bytes ok = {0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0x99};
  result_t status = -1;
  std::uint64_t handle = 0;
  ASSERT_TRUE(ReadStatusHandleReply(ok.data(), static_cast<std::uint32_t>(ok.size()), &status, &handle));
  EXPECT_EQ(status, sOk);
  EXPECT_EQ(handle, 3u);
  EXPECT_FALSE(ReadStatusHandleReply(ok.data(), 11, &status, &handle));
}

TEST(CallMessages, MalformedRequestsAreRefusedInOrder) {
  // A call request head with argumentsLength 10 and the given total size.
  auto call = [](std::uint32_t total, std::uint32_t length) {
    Bytes b(total, 0);
    if (total >= 4) StoreLe32(b.data(), kCallRequestKind);
    if (total >= 18) StoreLe32(b.data() + 14, length);
    return b;
  };
  auto release = [](std::uint32_t total) {
    Bytes b(total, 0);
    StoreLe32(b.data(), kReleaseRequestKind);
    return b;
  };
  auto ofKind = [](std::uint32_t kind, std::uint32_t total) {
    Bytes b(total, 0);
    StoreLe32(b.data(), kind);
    return b;
  };
  struct Case {
    const char* name;
    Bytes payload;
    result_t expected;
    std::uint32_t kind;  // what the parse reports as the kind
  };
  const std::vector<Case> cases = {
      {"empty", {}, eRemoteBadRequest, 0},
      {"three bytes, kind not looked at", {9, 9, 9}, eRemoteBadRequest, 0},
      {"call of 17 bytes", call(17, 0), eRemoteBadRequest, 1},
      {"call of 30 bytes saying 10", call(30, 10), eRemoteBadRequest, 1},
      {"call of 28 bytes saying 10", call(28, 10), sOk, 1},
      {"call whose length wraps 32 bits", call(18, 0xffffffffu), eRemoteBadRequest, 1},
      {"call of 18 saying 0", call(18, 0), sOk, 1},
      {"release of 15 bytes", release(15), eRemoteBadRequest, 2},
      {"release of 16 bytes", release(16), sOk, 2},
      {"release of 20 bytes, tail ignored", release(20), sOk, 2},
      {"kind 3", ofKind(3, 18), eRemoteCallFailed, 3},
      {"kind 0", ofKind(0, 4), eRemoteCallFailed, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RemoteRequest request;
    EXPECT_EQ(ParseRequest(c.payload.data(), static_cast<std::uint32_t>(c.payload.size()), &request), c.expected);
    EXPECT_EQ(request.kind, c.kind);
    if (c.expected < 0) {
      EXPECT_EQ(request.arguments, nullptr);
    }
  }
}

TEST(CallMessages, ServiceCallIsHandleOneExactly) {
  const struct {
    std::uint64_t handle;
    bool service;
  } cases[] = {{1, true}, {0x0000000100000001ull, false}, {0, false}, {3, false}};
  for (const auto& c : cases) {
    types::byte_vector_t out;
    ASSERT_EQ(BuildCallRequest(c.handle, 0, nullptr, 0, out), sOk);
    RemoteRequest request;
    ASSERT_EQ(ParseRequest(out.data(), out.size(), &request), sOk);
    EXPECT_EQ(IsServiceCall(request), c.service) << std::hex << c.handle;
  }
}

TEST(CallMessages, ServiceLocatorReply) {
  auto reply = [](result_t status, std::uint64_t handle) {
    types::byte_vector_t v;
    WriteStatusHandleReply(v, status, handle);
    return Of(v);
  };
  struct Case {
    const char* name;
    result_t exchange;
    Bytes reply;
    result_t expected;
    std::uint64_t handle;
    ITracer::TraceLevel level;
    const char* trace;
  };
  const std::vector<Case> cases = {
      {"exported locator", sOk, reply(sOk, 5), sOk, 5, 0, nullptr},
      {"11 bytes", sOk, Bytes(11, 0), eRemoteCallFailed, 0, ITracer::kError,
       "SendReceive failed with err = 0, reply size = 11"},
      {"failed exchange", eConnectionClosing, {}, eRemoteCallFailed, 0, ITracer::kError,
       "SendReceive failed with err = -2147352029, reply size = 0"},
      {"status 0, handle 0", sOk, reply(sOk, 0), eRemoteCallFailed, 0, ITracer::kDebug,
       "Server failed to get its service locator"},
      {"negative status", sOk, reply(eAccessDenied, 7), eAccessDenied, 0, ITracer::kDebug,
       "Server failed to get its service locator"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    oxa::test::RecordingTracer tracer;
    std::uint64_t handle = 99;
    EXPECT_EQ(ReadServiceLocatorReply(c.exchange, c.reply.data(), static_cast<std::uint32_t>(c.reply.size()), &tracer,
                                      &handle),
              c.expected);
    EXPECT_EQ(handle, c.handle);
    if (c.trace) {
      EXPECT_TRUE(tracer.Has(c.level, c.trace));
    } else {
      EXPECT_TRUE(tracer.Lines().empty());
    }
  }
}

TEST(CallMessages, ArgumentLengthBeyondThePayloadSizeIsRefused) {
  types::byte_vector_t out(3, 1);
  const std::uint8_t byte = 0;
  EXPECT_EQ(BuildCallRequest(3, 0, &byte, 0xffffffffu - kCallRequestHeadSize + 1, out), eOutOfMemory);
  EXPECT_TRUE(out.empty());
}

}  // namespace
