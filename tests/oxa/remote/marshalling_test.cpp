// Argument tuples on the wire: what a proxy's abstraction writes for each argument kind,
// what the stub's abstraction reads from it and hands the served method, and the reply
// the stub writes and the proxy reads back into the caller's variables.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "connection_doubles.h"
#include "remoting_process.h"
#include "shapes_interface.h"

namespace {

using namespace oxa;
using namespace oxa::remoting;
using namespace oxa::remote_test;
using shapes::IShapes;
using shapes::Names;
using shapes::Point;
using shapes::Wide;

// Stream header and the tuple's serialization id 0.
const Bytes kHead = {0x01, 0x00, 0x00, 0x00, 0x00};
const Bytes kPointId = Base128(0x0e570001u);

// A nested Point: present flag, id, body length, body.
Bytes PointBytes(std::int32_t x, std::int32_t y, const std::string& label) {
  Bytes body = Join({Base128(static_cast<std::uint32_t>(x)), Base128(static_cast<std::uint32_t>(y)),
                     Base128(label.size())});
  for (char c : label) body.push_back(static_cast<std::uint8_t>(c));
  return Join({{0x01}, kPointId, Le32(static_cast<std::uint32_t>(body.size())), body});
}

// Hands out handles from 7 on for exported objects and the objects it was given for
// received handles.
class HandleTable : public oxa::test::Counted<IStubRegistry2> {
 public:
  result_t RegisterStub(iid_t iid, IObject* object, std::uint64_t* handle) override {
    if (failWith < 0) return failWith;
    exported.push_back({iid, object});
    *handle = next++;
    return sOk;
  }
  result_t GetStub(std::uint64_t, IObjectStub2**) override { return eNotImplemented; }
  result_t ReleaseStub(std::uint64_t, std::uint32_t) override { return eNotImplemented; }
  result_t CreateProxy(std::uint64_t handle, IORPCConnection*, iid_t iid, void** out) override {
    auto it = imports.find(handle);
    if (it == imports.end()) return eNotFound;
    asked.push_back(iid);
    it->second->AddRef();
    *out = it->second;
    return sOk;
  }
  result_t RemoveProxy(std::uint64_t, IORPCConnection*) override { return sOk; }

  std::uint64_t next = 7;
  result_t failWith = sOk;
  std::vector<std::pair<iid_t, IObject*>> exported;
  std::map<std::uint64_t, IShapes*> imports;
  std::vector<iid_t> asked;
};

// One call of Fn through both abstractions, the way proxy and stub run it.
class Exchange {
 public:
  Exchange() { process.Describe(GetSerDescriptor<Point>()); }

  template <auto Fn, class... Tags, class... Args>
  result_t Call(Args&&... args) {
    request.clear();
    reply.clear();
    result_t result = -1;
    typename ArgumentsAbstraction<Tags...>::Instance proxy(&result, std::forward<Args>(args)...);
    const MarshalContext context{&connection, &registry};
    EXPECT_EQ(proxy.Marshal(context), sOk);
    request = process.Write(proxy.OutgoingData(), proxy.OutgoingDescriptor());

    {
      typename CallAbstraction<IShapes, Fn, Tags...>::Instance call;
      EXPECT_EQ(process.Read(request, call.IncomingData(), call.IncomingDescriptor()), sOk);
      EXPECT_EQ(call.Demarshal(context), sOk);
      EXPECT_EQ(call.Invoke(static_cast<IShapes*>(&served)), sOk);
      EXPECT_EQ(call.Marshal(context), sOk);
      reply = process.Write(call.OutgoingData(), call.OutgoingDescriptor());
    }

    EXPECT_EQ(process.Read(reply, proxy.IncomingData(), proxy.IncomingDescriptor()), sOk);
    EXPECT_EQ(proxy.Demarshal(context), sOk);
    return result;
  }

  RemotingProcess process;
  ScriptedConnection connection;
  HandleTable registry;
  shapes::Shapes served;
  Bytes request;
  Bytes reply;
};

TEST(Marshalling, OnlyTheResultCode) {
  Exchange x;
  EXPECT_EQ((x.Call<&IShapes::Ping>()), sOk);
  EXPECT_EQ(x.request, kHead);
  EXPECT_EQ(x.reply, Join({kHead, {0x00}}));
  EXPECT_EQ(x.served.pings, 1);

  // A failure code travels as the first output, in base-128 form.
  x.served.result = eRemoteCallFailed;
  EXPECT_EQ((x.Call<&IShapes::Ping>()), eRemoteCallFailed);
  EXPECT_EQ(x.reply, Join({kHead, {0x88, 0x80, 0x88, 0x84, 0x24}}));
}

TEST(Marshalling, ScalarsStringsAndVectors) {
  Exchange x;

  // In scalar and InOut structure: the request carries the caller's structure, the reply
  // the served method's, which overwrites the caller's.
  Point point{1, 2, Wide("ab")};
  EXPECT_EQ((x.Call<&IShapes::Scale, InScalar<std::int32_t>, InOutStruct<Point>>(3, point)), sOk);
  EXPECT_EQ(x.request, Join({kHead, {0x03}, PointBytes(1, 2, "ab")}));
  EXPECT_EQ(x.reply, Join({kHead, {0x00}, PointBytes(3, 6, "ab!")}));
  EXPECT_EQ(point.x, 3);
  EXPECT_EQ(point.y, 6);
  EXPECT_EQ(shapes::Narrow(point.label), "ab!");

  // A C string, a bool, and an Out UTF-16 string that travels only in the reply.
  string16_t text = Wide("before");
  EXPECT_EQ((x.Call<&IShapes::Describe, InCString, InScalar<bool>, OutScalar<string16_t>>("pre", true, &text)), sOk);
  EXPECT_EQ(x.request, Join({kHead, {0x03, 'p', 'r', 'e', 0x01}}));
  EXPECT_EQ(x.reply, Join({kHead, {0x00, 0x04, 'L', 'O', 'U', 'D'}}));
  EXPECT_EQ(x.served.lastPrefix, "pre");
  EXPECT_TRUE(x.served.lastLoud);
  EXPECT_EQ(shapes::Narrow(text), "LOUD");

  // A null C string reaches the method as an empty one.
  EXPECT_EQ((x.Call<&IShapes::Describe, InCString, InScalar<bool>, OutScalar<string16_t>>(nullptr, false, &text)),
            sOk);
  EXPECT_EQ(x.request, Join({kHead, {0x00, 0x00}}));
  EXPECT_EQ(x.served.lastPrefix, "");

  // An InOut vector of UTF-16 strings (code units above 127 take more bytes) and an
  // optional result pointer.
  Names names;
  names.push_back(Wide("a"));
  names.push_back(string16_t(u"\u00e9"));
  std::uint32_t count = 0;
  EXPECT_EQ((x.Call<&IShapes::Collect, InOutScalar<Names>, OptScalar<std::uint32_t>>(names, &count)), sOk);
  EXPECT_EQ(x.request, Join({kHead, {0x02, 0x01, 'a', 0x01, 0x81, 0x69}, {0x01}}));
  EXPECT_EQ(x.reply, Join({kHead, {0x00, 0x03, 0x01, 'a', 0x01, 0x81, 0x69, 0x05, 'e', 'x', 't', 'r', 'a', 0x03}}));
  EXPECT_TRUE(x.served.countGiven);
  ASSERT_EQ(names.size(), 3u);
  EXPECT_EQ(shapes::Narrow(names[2]), "extra");
  EXPECT_EQ(count, 3u);

  // Without the optional pointer the request says so; the stub still writes a value.
  Names one;
  one.push_back(Wide("z"));
  EXPECT_EQ((x.Call<&IShapes::Collect, InOutScalar<Names>, OptScalar<std::uint32_t>>(one, nullptr)), sOk);
  EXPECT_EQ(x.request, Join({kHead, {0x01, 0x01, 'z', 0x00}}));
  EXPECT_FALSE(x.served.countGiven);
  EXPECT_EQ(x.reply.back(), 0x00);

  // A GUID by reference (its length, then the bytes) and an InOut narrow string.
  guid_t id;
  for (int i = 0; i < 16; ++i) id.data[i] = static_cast<std::uint8_t>(0xf0 + i);
  string8_t name("n", 1);
  EXPECT_EQ((x.Call<&IShapes::Tag, InScalar<guid_t>, InOutScalar<string8_t>>(id, name)), sOk);
  Bytes guidBytes = {0x10};
  guidBytes.insert(guidBytes.end(), id.data, id.data + 16);
  EXPECT_EQ(x.request, Join({kHead, guidBytes, {0x01, 'n'}}));
  EXPECT_EQ(x.reply, Join({kHead, {0x00, 0x08, 'n', '-', 't', 'a', 'g', 'g', 'e', 'd'}}));
  EXPECT_TRUE(x.served.lastId == id);
  EXPECT_EQ(std::string(name.data(), name.size()), "n-tagged");
}

TEST(Marshalling, InAndOutStructuresTravelOneWayEach) {
  Exchange x;
  const Point in{1, 2, Wide("q")};
  Point out{9, 9, Wide("old")};
  EXPECT_EQ((x.Call<&IShapes::Measure, InStruct<Point>, OutStruct<Point>>(in, &out)), sOk);
  EXPECT_EQ(x.request, Join({kHead, PointBytes(1, 2, "q")}));
  EXPECT_EQ(x.reply, Join({kHead, {0x00}, PointBytes(2, 1, "q")}));
  EXPECT_EQ(out.x, 2);
  EXPECT_EQ(out.y, 1);
  EXPECT_EQ(shapes::Narrow(out.label), "q");
}

TEST(Marshalling, NullResultPointersOfTheCallerAreStoodInFor) {
  // The reply's values land in the proxy's elements; the request carries defaults.
  Exchange x;
  EXPECT_EQ((x.Call<&IShapes::Describe, InCString, InScalar<bool>, OutScalar<string16_t>>(
                "p", true, static_cast<string16_t*>(nullptr))),
            sOk);
  EXPECT_EQ(x.reply, Join({kHead, {0x00, 0x04, 'L', 'O', 'U', 'D'}}));
  EXPECT_EQ((x.Call<&IShapes::Measure, InStruct<Point>, OutStruct<Point>>(static_cast<const Point*>(nullptr),
                                                                           static_cast<Point*>(nullptr))),
            sOk);
  EXPECT_EQ(x.request, Join({kHead, PointBytes(0, 0, "")}));
  EXPECT_EQ((x.Call<&IShapes::Collect, InOutScalar<Names>, OptScalar<std::uint32_t>>(
                static_cast<Names*>(nullptr), static_cast<std::uint32_t*>(nullptr))),
            sOk);
  EXPECT_EQ(x.request, Join({kHead, {0x00, 0x00}}));
}

TEST(Marshalling, DescribedPointersCarryTheirType) {
  Exchange x;
  oxa::test::CountingAllocator& allocator = x.process.locator.allocator;
  const Point value{4, 7, Wide("d")};
  const anydescrptr_t shape(GetSerDescriptor<Point>()->helper->Create(&value, &allocator), GetSerDescriptor<Point>(),
                            &allocator);
  anydescrptr_t copy;
  EXPECT_EQ((x.Call<&IShapes::Keep, InStruct<Described<Point>>, InOutStruct<Described<void>>>(shape, copy)), sOk);
  // Present flag, the structure's own id, its body; an empty one is the flag 0.
  EXPECT_EQ(x.request, Join({kHead, PointBytes(4, 7, "d"), {0x00}}));
  EXPECT_EQ(x.reply, Join({kHead, {0x00}, PointBytes(4, 7, "d")}));
  EXPECT_TRUE(x.served.keptSomething);
  ASSERT_FALSE(copy.empty());
  EXPECT_EQ(copy.descriptor(), GetSerDescriptor<Point>());
  EXPECT_EQ(static_cast<const Point*>(copy.object())->y, 7);

  // Nothing to send: the method gets an empty pointer.
  const anydescrptr_t none;
  anydescrptr_t untouched;
  EXPECT_EQ((x.Call<&IShapes::Keep, InStruct<Described<Point>>, InOutStruct<Described<void>>>(none, untouched)), sOk);
  EXPECT_FALSE(x.served.keptSomething);
  EXPECT_TRUE(untouched.empty());
}

TEST(Marshalling, InterfacePointersTravelAsHandles) {
  Exchange x;
  shapes::Shapes mine, theirs, answer;

  // Sent: registered in the sender's registry under the element's interface id. Received:
  // the receiver's registry makes the proxy; handle 0 stands for null both ways.
  x.registry.imports[7] = &theirs;
  x.registry.imports[8] = &answer;
  x.served.pairResult = &mine;
  IShapes* out = nullptr;
  EXPECT_EQ((x.Call<&IShapes::Pair, InObject<IShapes>, OutObject<IShapes>>(static_cast<IShapes*>(&mine), &out)),
            sOk);
  EXPECT_EQ(x.request, Join({kHead, {0x07}}));
  EXPECT_EQ(x.reply, Join({kHead, {0x00, 0x08}}));
  ASSERT_EQ(x.registry.exported.size(), 2u);
  EXPECT_EQ(x.registry.exported[0].first, iid_of<IShapes>);
  EXPECT_EQ(x.registry.exported[0].second, static_cast<IObject*>(static_cast<IShapes*>(&mine)));
  EXPECT_EQ(x.registry.asked, (std::vector<iid_t>{iid_of<IShapes>, iid_of<IShapes>}));
  EXPECT_EQ(x.served.received, &theirs);
  EXPECT_EQ(out, &answer);
  // The stub's storage gave its reference of the received object back after the call.
  EXPECT_EQ(theirs.refs, 1);  // the served object's own
  EXPECT_EQ(answer.refs, 1);  // the caller's
  x.served.received->Release();
  out->Release();

  x.served.pairResult = nullptr;
  out = &answer;
  EXPECT_EQ((x.Call<&IShapes::Pair, InObject<IShapes>, OutObject<IShapes>>(nullptr, &out)), sOk);
  EXPECT_EQ(x.request, Join({kHead, {0x00}}));
  EXPECT_EQ(x.reply, Join({kHead, {0x00, 0x00}}));
  EXPECT_EQ(x.served.received, nullptr);
  EXPECT_EQ(out, nullptr);
}

TEST(Marshalling, RefusedRegistrationFailsTheMarshalStep) {
  Exchange x;
  x.registry.failWith = eOutOfMemory;
  shapes::Shapes mine;
  result_t result = sOk;
  IShapes* out = nullptr;
  ArgumentsAbstraction<InObject<IShapes>, OutObject<IShapes>>::Instance proxy(&result, static_cast<IShapes*>(&mine),
                                                                             &out);
  EXPECT_EQ(proxy.Marshal({&x.connection, &x.registry}), eOutOfMemory);
  // Nothing to export, nothing to refuse.
  ArgumentsAbstraction<InObject<IShapes>, OutObject<IShapes>>::Instance none(&result, nullptr, &out);
  EXPECT_EQ(none.Marshal({&x.connection, &x.registry}), sOk);
}

TEST(Marshalling, DescriptorsHaveOneNamelessFieldPerElementAndTheEndMark) {
  result_t result = 0;
  std::int32_t factor = 2;
  Point point;
  ArgumentsAbstraction<InScalar<std::int32_t>, InOutStruct<Point>>::Instance proxy(&result, factor, point);
  CallAbstraction<IShapes, &IShapes::Scale, InScalar<std::int32_t>, InOutStruct<Point>>::Instance stub;

  auto rows = [](const SerObjDescriptor* d) {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> out;
    EXPECT_EQ(d->serId, 0u);
    EXPECT_EQ(d->size, 0u);
    EXPECT_EQ(d->helper, nullptr);
    for (const SerFieldDescriptor* f = d->fields; !f->IsEnd(); ++f) {
      EXPECT_STREQ(f->name, "");
      out.push_back({f->type, f->flags});
    }
    return out;
  };
  using R = std::vector<std::pair<std::uint32_t, std::uint32_t>>;
  const std::uint32_t id = 0x0e570001u;
  // Each ends with the end mark, which neither writes nor reads a byte.
  EXPECT_EQ(rows(proxy.OutgoingDescriptor()), (R{{37, 0xf}, {18, 0x10}, {id, 0x20000}, {37, 0}}));
  EXPECT_EQ(rows(proxy.IncomingDescriptor()), (R{{18, 0x10}, {37, 0xf}, {id, 0x20000}, {37, 0}}));
  EXPECT_EQ(rows(stub.IncomingDescriptor()), (R{{37, 0xf}, {18, 0x10}, {id, 0x28000}, {37, 0}}));
  EXPECT_EQ(rows(stub.OutgoingDescriptor()), (R{{18, 0x10}, {37, 0xf}, {id, 0x28000}, {37, 0}}));
}

enum class Colour : std::uint32_t { kRed = 1 };

TEST(Marshalling, RecordsOfTheArgumentKinds) {
  struct Case {
    const char* name;
    ArgumentTypeRecord record;
    ArgumentTypeRecord expected;
  };
  const Case cases[] = {
      {"int32", argument_type_traits<std::int32_t>::record, {18, 0x10, 4, nullptr}},
      {"enumeration", argument_type_traits<Colour>::record, {18, 0x10, 4, nullptr}},
      {"bool", argument_type_traits<bool>::record, {38, 0x10, 4, nullptr}},
      {"UTF-16 string", argument_type_traits<string16_t>::record, {64, 0x10, 4, nullptr}},
      {"narrow string", argument_type_traits<string8_t>::record, {33, 0x10, 4, nullptr}},
      {"GUID", argument_type_traits<guid_t>::record, {15, 0x4010, 16, nullptr}},
      {"UTF-16 strings", argument_type_traits<Names>::record, {64, 0xa000, 16, nullptr}},
      {"GUIDs", argument_type_traits<types::vector_t<guid_t>>::record, {15, 0xe000, 16, nullptr}},
      {"structures", argument_type_traits<types::vector_t<Point>>::record, {0x0e570001u, 0x1a000, 16, nullptr}},
      {"chars", argument_type_traits<types::vector_t<char>>::record, {7, 0xa000, 16, nullptr}},
      {"handle", argrecord::kHandle, {19, 0, 8, nullptr}},
      {"placeholder", argrecord::kPlaceholder, {37, 0xf, 0, nullptr}},
      {"optional pointer given", argrecord::kIsValid, {38, 0, 1, nullptr}},
      {"C string, proxy side", argrecord::kCharRange, {7, 0x2000, 8, nullptr}},
      {"structure, proxy side", kProxyStructureRecord<Point>, {0x0e570001u, 0x20000, 12, nullptr}},
      {"structure, stub side", kStubStructureRecord<Point>, {0x0e570001u, 0x28000, 12, nullptr}},
      {"described pointer of any type", kDescribedRecord<void>, {1, 0x38000, 12, nullptr}},
      {"described pointer of a family", kDescribedRecord<Point>, {0x0e570001u, 0x38000, 12, nullptr}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.record.code, c.expected.code);
    EXPECT_EQ(c.record.flags, c.expected.flags);
    EXPECT_EQ(c.record.size, c.expected.size);
  }
}

}  // namespace
