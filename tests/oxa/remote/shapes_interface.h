// A remotable test interface whose methods cover the argument kinds, its proxy and stub,
// and an implementation that records what it was called with. Include from one
// translation unit per program (it defines a descriptor).
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "oxa/remoting/marshalling.h"
#include "oxa/remoting/proxy_base.h"
#include "oxa/remoting/ps_factory.h"
#include "oxa/remoting/stub_base.h"
#include "oxa/rtl/guid.h"
#include "oxa/rtl/ser_descriptor_macros.h"
#include "oxa/rtl/string.h"
#include "oxa/rtl/vector.h"
#include "support/counted.h"

namespace shapes {

struct Point {
  std::int32_t x = 0;
  std::int32_t y = 0;
  oxa::string16_t label;
};

// Described but never registered with a process (see the unknown-structure tests).
struct Secret {
  std::int32_t value = 0;
};

}  // namespace shapes

OXA_SER_DECLARE(shapes::Point, 0x0e570001u);
OXA_SER_DEFINE(shapes::Point, "Point", OXA_SER_FIELD(x), OXA_SER_FIELD(y), OXA_SER_FIELD(label));
OXA_SER_DECLARE(shapes::Secret, 0x0e570002u);
OXA_SER_DEFINE(shapes::Secret, "Secret", OXA_SER_FIELD(value));

namespace shapes {

using oxa::result_t;
using Names = oxa::types::vector_t<oxa::string16_t>;

class IShapes : public oxa::IObject {
 public:
  OXA_INTERFACE_ID(0x0e57a001u);
  virtual result_t Ping() = 0;                                                                      // 0
  virtual result_t Scale(std::int32_t factor, Point& point) = 0;                                   // 1
  virtual result_t Describe(const char* prefix, bool loud, oxa::string16_t* text) = 0;             // 2
  virtual result_t Collect(Names& names, std::uint32_t* count) = 0;                                // 3
  virtual result_t Tag(const oxa::guid_t& id, oxa::string8_t& name) = 0;                           // 4
  virtual result_t Pair(IShapes* other, IShapes** out) = 0;                                        // 5
  virtual result_t Measure(const Point& in, Point* out) = 0;                                       // 6
  virtual result_t Hide(Secret& secret) = 0;                                                       // 7
  // Copies shape (a Point or nothing) into copy.
  virtual result_t Keep(const oxa::anydescrptr_t& shape, oxa::anydescrptr_t& copy) = 0;                // 8

 protected:
  ~IShapes() = default;
};

// A second interface of the same object, reached by QueryInterface.
class IArea : public oxa::IObject {
 public:
  OXA_INTERFACE_ID(0x0e57a002u);
  virtual result_t Area(std::int32_t* area) = 0;  // 0

 protected:
  ~IArea() = default;
};

namespace ps {
using namespace oxa::remoting;

class IShapes_Proxy : public ProxyFor<IShapes> {
 public:
  result_t Ping() override { return CallMethod<0>(); }
  result_t Scale(std::int32_t factor, Point& point) override {
    return CallMethod<1, InScalar<std::int32_t>, InOutStruct<Point>>(factor, point);
  }
  result_t Describe(const char* prefix, bool loud, oxa::string16_t* text) override {
    return CallMethod<2, InCString, InScalar<bool>, OutScalar<oxa::string16_t>>(prefix, loud, text);
  }
  result_t Collect(Names& names, std::uint32_t* count) override {
    return CallMethod<3, InOutScalar<Names>, OptScalar<std::uint32_t>>(names, count);
  }
  result_t Tag(const oxa::guid_t& id, oxa::string8_t& name) override {
    return CallMethod<4, InScalar<oxa::guid_t>, InOutScalar<oxa::string8_t>>(id, name);
  }
  result_t Pair(IShapes* other, IShapes** out) override {
    return CallMethod<5, InObject<IShapes>, OutObject<IShapes>>(other, out);
  }
  result_t Measure(const Point& in, Point* out) override {
    return CallMethod<6, InStruct<Point>, OutStruct<Point>>(in, out);
  }
  result_t Hide(Secret& secret) override { return CallMethod<7, InOutStruct<Secret>>(secret); }
  result_t Keep(const oxa::anydescrptr_t& shape, oxa::anydescrptr_t& copy) override {
    return CallMethod<8, InStruct<Described<Point>>, InOutStruct<Described<void>>>(shape, copy);
  }
};

class IShapes_Stub : public StubBase<IShapes> {
 public:
  using methods = MethodList<Method<&IShapes::Ping>,                                                   //
                             Method<&IShapes::Scale, InScalar<std::int32_t>, InOutStruct<Point>>,      //
                             Method<&IShapes::Describe, InCString, InScalar<bool>, OutScalar<oxa::string16_t>>,
                             Method<&IShapes::Collect, InOutScalar<Names>, OptScalar<std::uint32_t>>,  //
                             Method<&IShapes::Tag, InScalar<oxa::guid_t>, InOutScalar<oxa::string8_t>>,
                             Method<&IShapes::Pair, InObject<IShapes>, OutObject<IShapes>>,            //
                             Method<&IShapes::Measure, InStruct<Point>, OutStruct<Point>>,             //
                             Method<&IShapes::Hide, InOutStruct<Secret>>,                              //
                             Method<&IShapes::Keep, InStruct<Described<Point>>, InOutStruct<Described<void>>>>;
};

class IArea_Proxy : public ProxyFor<IArea> {
 public:
  result_t Area(std::int32_t* area) override { return CallMethod<0, OutScalar<std::int32_t>>(area); }
};

class IArea_Stub : public StubBase<IArea> {
 public:
  using methods = MethodList<Method<&IArea::Area, OutScalar<std::int32_t>>>;
};

inline constexpr PSCreatorTable kShapesTable = MakePSCreatorTable<IShapes_Proxy, IShapes_Stub>();
inline constexpr PSCreatorTable kAreaTable = MakePSCreatorTable<IArea_Proxy, IArea_Stub>();

}  // namespace ps

inline std::string Narrow(const oxa::string16_t& s) { return std::string(s.begin(), s.end()); }
inline oxa::string16_t Wide(const char* s) {
  oxa::string16_t out;
  for (; *s; ++s) out.push_back(static_cast<char16_t>(*s));
  return out;
}

// The served object: answers IShapes and IArea, records its calls.
class Shapes : public IShapes, public IArea {
 public:
  virtual ~Shapes() = default;
  std::uint32_t AddRef() override { return static_cast<std::uint32_t>(++refs); }
  std::uint32_t Release() override { return static_cast<std::uint32_t>(--refs); }
  result_t QueryInterface(oxa::iid_t iid, void** out) override {
    if (iid == 0 || iid == oxa::iid_of<IShapes>) {
      *out = static_cast<IShapes*>(this);
    } else if (iid == oxa::iid_of<IArea> && answerArea) {
      *out = static_cast<IArea*>(this);
    } else {
      *out = nullptr;
      return refusal;
    }
    AddRef();
    return oxa::sOk;
  }

  result_t Ping() override {
    ++pings;
    return result;
  }
  result_t Scale(std::int32_t factor, Point& point) override {
    // Wrapping products: the fuzz targets send any factor and any point.
    point.x = static_cast<std::int32_t>(static_cast<std::uint32_t>(point.x) * static_cast<std::uint32_t>(factor));
    point.y = static_cast<std::int32_t>(static_cast<std::uint32_t>(point.y) * static_cast<std::uint32_t>(factor));
    point.label.append(u"!", 1);
    return result;
  }
  result_t Describe(const char* prefix, bool loud, oxa::string16_t* text) override {
    lastPrefix = prefix ? prefix : "(null)";
    lastLoud = loud;
    *text = Wide(loud ? "LOUD" : "quiet");
    return result;
  }
  result_t Collect(Names& names, std::uint32_t* count) override {
    countGiven = count != nullptr;
    names.push_back(Wide("extra"));
    if (count) *count = names.size();
    return result;
  }
  result_t Tag(const oxa::guid_t& id, oxa::string8_t& name) override {
    lastId = id;
    name.append("-tagged", 7);
    return result;
  }
  result_t Pair(IShapes* other, IShapes** out) override {
    received = other;
    if (other) {
      other->AddRef();
      if (pingReceived) other->Ping();
    }
    *out = pairResult;
    if (pairResult) pairResult->AddRef();
    return result;
  }
  result_t Measure(const Point& in, Point* out) override {
    out->x = in.y;
    out->y = in.x;
    out->label = in.label;
    return result;
  }
  result_t Hide(Secret& secret) override {
    ++hides;
    secret.value = 1;
    return result;
  }
  result_t Keep(const oxa::anydescrptr_t& shape, oxa::anydescrptr_t& copy) override {
    keptSomething = !shape.empty();
    copy.assign(shape, nullptr);
    return result;
  }
  result_t Area(std::int32_t* area) override {
    *area = 42;
    return result;
  }

  std::atomic<int> refs{0};
  result_t result = oxa::sOk;
  result_t refusal = oxa::eNoInterface;
  bool answerArea = true;
  int pings = 0;
  int hides = 0;
  bool keptSomething = false;
  std::string lastPrefix;
  bool lastLoud = false;
  bool countGiven = false;
  oxa::guid_t lastId;
  IShapes* received = nullptr;  // one reference while set
  bool pingReceived = false;
  IShapes* pairResult = nullptr;  // handed out by Pair
};

}  // namespace shapes
