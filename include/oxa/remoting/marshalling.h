// Argument marshalling: a remote call carries the method's result code and its
// parameters as one tuple, and each side holds an abstraction of that tuple that the
// binary serializer reads or writes as a nameless structure.
//
// A proxy method binds its parameters into ArgumentsAbstraction<Tags...>::Instance; a
// stub builds CallAbstraction<I, &I::Method, Tags...>::Instance with default storage,
// fills it from the request and calls the served object with it. Tags name each
// parameter's direction and kind, in declaration order (the result code is implied):
//
//   InScalar<T>, OutScalar<T>, InOutScalar<T>   a value (argument_type_traits<T>)
//   OptScalar<T>                               an optional T* result: the request says
//                                              whether the caller gave one
//   InObject<I>, OutObject<I>                  I* / I**, travelling as stub handles
//   InStruct<S>, OutStruct<S>, InOutStruct<S>  a described structure S, or a described
//                                              pointer (oxa::anydescrptr_t) of the family
//                                              S with S written Described<S>
//   InCString                                  a const char*
//   InInternal<T, Fill>                        stub side only: a value the serving side
//                                              supplies (Fill), never sent
//
// A request holds the In and InOut values in order (the result never travels in it); a
// reply holds the method's result code first, then the Out and InOut values. Interface
// pointers are exchanged for handles of the stub registries in Marshal (before sending)
// and Demarshal (after receiving); everything else is read and written by the serializer
// through the parts' pointers, so that received values land in the caller's variables.
#pragma once

#include <cstdint>
#include <cstring>
#include <tuple>
#include <type_traits>
#include <utility>

#include "oxa/iorpc_connection.h"
#include "oxa/remoting/call_messages.h"
#include "oxa/remoting/argument_records.h"
#include "oxa/remoting/istub_registry2.h"
#include "oxa/rtl/anydescrptr.h"
#include "oxa/rtl/object_client.h"
#include "oxa/rtl/range.h"
#include "oxa/serialization/serializer_base.h"

namespace oxa::remoting {

// What the marshal and demarshal steps need of the connection.
struct MarshalContext {
  IORPCConnection* connection;
  IStubRegistry2* stubRegistry;
};

class IArgumentsAbstraction {
 public:
  virtual ~IArgumentsAbstraction() = default;
  // Prepares the send parts that need the connection (handles of objects being sent).
  virtual result_t Marshal(const MarshalContext& context) = 0;
  // Finishes the receive parts that need the connection (proxies of received handles).
  virtual result_t Demarshal(const MarshalContext& context) = 0;
  // The descriptors of what this side writes and reads, over the tuple storage.
  virtual const SerObjDescriptor* OutgoingDescriptor() = 0;
  virtual const SerObjDescriptor* IncomingDescriptor() = 0;
  virtual const void* OutgoingData() = 0;
  virtual void* IncomingData() = 0;
  // Stub side: calls the bound method of served and stores its result in the first
  // element. A proxy-side abstraction does nothing here.
  virtual result_t Invoke(IObject* served) = 0;
};

// ---------------------------------------------------------------------------------------
// Parts: what one element places in the tuple for one direction.

// Nothing travels.
struct Void {
  static const ArgumentTypeRecord* Record() noexcept { return &argrecord::kPlaceholder; }
};

// A pointer to the value, which travels itself.
template <class T>
struct ByRef {
  T* value;
  static const ArgumentTypeRecord* Record() noexcept { return &argument_type_traits<std::remove_const_t<T>>::record; }
};

// A 64-bit stub handle standing for an interface pointer.
struct Handle {
  std::uint64_t value = kNoHandle;
  static const ArgumentTypeRecord* Record() noexcept { return &argrecord::kHandle; }
};

// Whether the caller gave an optional pointer.
struct IsValid {
  bool valid = false;
  static const ArgumentTypeRecord* Record() noexcept { return &argrecord::kIsValid; }
};

// The characters of a C string (proxy side).
struct Range {
  types::range_t<const char*> chars;
  static const ArgumentTypeRecord* Record() noexcept { return &argrecord::kCharRange; }
};

// A pointer to a character vector (stub side).
struct VecRef {
  types::vector_t<char>* chars;
  static const ArgumentTypeRecord* Record() noexcept { return &argument_type_traits<types::vector_t<char>>::record; }
};

// Proxy side: the caller's structure S and its serialization id.
template <class S>
struct StrPtr {
  services::TypedPointer pointer;
  static const ArgumentTypeRecord* Record() noexcept { return &kProxyStructureRecord<S>; }
};

// Stub side: a pointer to the stub's holder of a structure S.
template <class S>
struct StrRef {
  services::TypedPointer* holder;
  static const ArgumentTypeRecord* Record() noexcept { return &kStubStructureRecord<S>; }
};

// A described pointer of the family S, both sides.
template <class S>
struct DescrRef {
  anydescrptr_holder_t* holder;
  static const ArgumentTypeRecord* Record() noexcept { return &kDescribedRecord<S>; }
};

// Marks a structure argument that travels as a described pointer of the family S (void:
// any described type): InStruct<Described<ScheduleBase>> and the like.
template <class S>
struct Described {};

// Stub storages: an interface pointer held for the call, and the characters of a C string.
template <class I>
using Obj = objptr_t<I>;
using Vector = types::vector_t<char>;

namespace detail {

// What a stub passes for a value it holds: binds to T&, const T&, T and T*.
template <class T>
struct ValueArg {
  T* value;
  operator T&() const noexcept { return *value; }
  operator T*() const noexcept { return value; }
};

// Elements without work in Marshal and Demarshal.
struct PlainElement {
  result_t Marshal(const MarshalContext&) noexcept { return sOk; }
  result_t Demarshal(const MarshalContext&) noexcept { return sOk; }
};

// A proxy element over the caller's value of T, or over a value of its own when the
// caller passed a null pointer (sent as a default value, received into the element).
template <class T>
struct CallerValue : PlainElement {
  CallerValue() = default;
  CallerValue(const CallerValue&) = delete;
  T* Target(T* value) noexcept { return value ? value : &unused; }
  T unused{};
};

// A stub element holding a value of T for the call, default-initialised.
template <class T>
struct StubValue : PlainElement {
  StubValue() = default;
  StubValue(const StubValue&) = delete;
  ValueArg<T> Arg() noexcept { return {&storage}; }
  T storage{};
};

// The structure kinds: a described structure S held by value, or a described pointer.
template <class S>
struct struct_kind {
  using value_type = S;
  using proxy_part = StrPtr<S>;
  static proxy_part ProxyPart(const S* value) noexcept {
    return {{const_cast<S*>(value), ser_descriptor_traits<S>::kSerId}};
  }
  // The stub's structure: a zeroed S and the typed pointer to it that the request fills.
  struct Storage {
    S value{};
    services::TypedPointer holder{&value, ser_descriptor_traits<S>::kSerId};
    StrRef<S> Part() noexcept { return {&holder}; }
    Storage() = default;
    Storage(const Storage&) = delete;
    Storage& operator=(const Storage&) = delete;
  };
};

template <class S>
struct struct_kind<Described<S>> {
  using value_type = anydescrptr_holder_t;
  using proxy_part = DescrRef<S>;
  static proxy_part ProxyPart(const anydescrptr_holder_t* value) noexcept {
    return {const_cast<anydescrptr_holder_t*>(value)};
  }
  struct Storage {
    anydescrptr_holder_t value;
    DescrRef<S> Part() noexcept { return {&value}; }
    Storage() = default;
    Storage(const Storage&) = delete;
    Storage& operator=(const Storage&) = delete;
  };
};

// Exports object in the registry: handle 0 for null.
template <class I>
result_t SendObject(const MarshalContext& context, I* object, std::uint64_t* handle) noexcept {
  *handle = kNoHandle;
  if (!object) return sOk;
  if (!context.stubRegistry) return eRemoteCallFailed;
  return context.stubRegistry->RegisterStub(iid_of<I>, object, handle);
}

// The proxy of a received handle (null for handle 0); *out receives one reference.
template <class I>
result_t ReceiveObject(const MarshalContext& context, std::uint64_t handle, I** out) noexcept {
  *out = nullptr;
  if (handle == kNoHandle) return sOk;
  if (!context.stubRegistry || !context.connection) return eRemoteCallFailed;
  void* proxy = nullptr;
  const result_t r = context.stubRegistry->CreateProxy(handle, context.connection, iid_of<I>, &proxy);
  if (r < 0) return r;
  *out = static_cast<I*>(proxy);
  return r;
}

}  // namespace detail

// The stub's storage of a structure argument: the value and what the message reads into.
template <class S>
using Struct = typename detail::struct_kind<S>::Storage;

// ---------------------------------------------------------------------------------------
// Element kinds. Each has a ProxyElement (built from the proxy method's parameter) and a
// StubElement (default storage; InInternal has only this one). An element has a `send`
// and a `receive` part, what this side writes into its outgoing message and reads from its
// incoming one, and Marshal and Demarshal steps; a StubElement also has Arg(), what the
// served method receives.

// The method's result code: first element of every tuple, only in replies.
struct ResultCode {
  struct ProxyElement : detail::PlainElement {
    explicit ProxyElement(result_t* result) noexcept : receive{result} {}
    Void send;
    ByRef<result_t> receive;
  };
  struct StubElement : detail::StubValue<result_t> {
    Void receive;
    ByRef<result_t> send{&this->storage};
  };
};

template <class T>
struct InScalar {
  struct ProxyElement : detail::CallerValue<const T> {
    explicit ProxyElement(const T& value) noexcept : send{&value} {}
    explicit ProxyElement(const T* value) noexcept : send{this->Target(value)} {}
    ByRef<const T> send;
    Void receive;
  };
  struct StubElement : detail::StubValue<T> {
    ByRef<T> receive{&this->storage};
    Void send;
  };
};

template <class T>
struct OutScalar {
  struct ProxyElement : detail::CallerValue<T> {
    explicit ProxyElement(T& value) noexcept : receive{&value} {}
    explicit ProxyElement(T* value) noexcept : receive{this->Target(value)} {}
    Void send;
    ByRef<T> receive;
  };
  struct StubElement : detail::StubValue<T> {
    Void receive;
    ByRef<T> send{&this->storage};
  };
};

template <class T>
struct InOutScalar {
  struct ProxyElement : detail::CallerValue<T> {
    explicit ProxyElement(T& value) noexcept : send{&value}, receive{&value} {}
    explicit ProxyElement(T* value) noexcept : send{this->Target(value)}, receive{send} {}
    ByRef<T> send;
    ByRef<T> receive;
  };
  struct StubElement : detail::StubValue<T> {
    ByRef<T> receive{&this->storage};
    ByRef<T> send{&this->storage};
  };
};

// An optional pointer to a result: the stub writes the value in any case; a proxy whose
// caller gave none receives it into the element.
template <class T>
struct OptScalar {
  struct ProxyElement : detail::CallerValue<T> {
    explicit ProxyElement(T* value) noexcept : send{value != nullptr}, receive{this->Target(value)} {}
    IsValid send;
    ByRef<T> receive;
  };
  struct StubElement : detail::StubValue<T> {
    IsValid receive;
    ByRef<T> send{&this->storage};
    T* Arg() noexcept { return receive.valid ? &this->storage : nullptr; }
  };
};

template <class I>
struct InObject {
  struct ProxyElement {
    explicit ProxyElement(I* object) noexcept : object(object) {}
    result_t Marshal(const MarshalContext& context) noexcept {
      return detail::SendObject(context, object, &send.value);
    }
    result_t Demarshal(const MarshalContext&) noexcept { return sOk; }
    I* object;
    Handle send;
    Void receive;
  };
  struct StubElement {
    StubElement() = default;
    StubElement(const StubElement&) = delete;
    result_t Marshal(const MarshalContext&) noexcept { return sOk; }
    result_t Demarshal(const MarshalContext& context) noexcept {
      return detail::ReceiveObject(context, receive.value, storage.receive_typed());
    }
    Obj<I> storage;
    Handle receive;
    Void send;
    I* Arg() noexcept { return storage.get(); }
  };
};

template <class I>
struct OutObject {
  struct ProxyElement {
    explicit ProxyElement(I** out) noexcept : out(out) {}
    result_t Marshal(const MarshalContext&) noexcept { return sOk; }
    result_t Demarshal(const MarshalContext& context) noexcept {
      I* received = nullptr;
      const result_t r = detail::ReceiveObject(context, receive.value, &received);
      if (r < 0) return r;
      // A caller without an out pointer gives the peer's reference back at once.
      if (out)
        *out = received;
      else if (received)
        received->Release();
      return r;
    }
    I** out;
    Void send;
    Handle receive;
  };
  struct StubElement {
    StubElement() = default;
    StubElement(const StubElement&) = delete;
    // Runs after the method returned, whatever its result.
    result_t Marshal(const MarshalContext& context) noexcept {
      return detail::SendObject(context, storage.get(), &send.value);
    }
    result_t Demarshal(const MarshalContext&) noexcept { return sOk; }
    Obj<I> storage;
    Void receive;
    Handle send;
    I** Arg() noexcept { return storage.receive_typed(); }
  };
};

template <class S>
struct InStruct {
  using kind = detail::struct_kind<S>;
  using value_type = typename kind::value_type;
  struct ProxyElement : detail::CallerValue<value_type> {
    explicit ProxyElement(const value_type& value) noexcept : send(kind::ProxyPart(&value)) {}
    explicit ProxyElement(const value_type* value) noexcept
        : send(kind::ProxyPart(this->Target(const_cast<value_type*>(value)))) {}
    typename kind::proxy_part send;
    Void receive;
  };
  struct StubElement : detail::PlainElement {
    Struct<S> storage;
    decltype(storage.Part()) receive = storage.Part();
    Void send;
    detail::ValueArg<value_type> Arg() noexcept { return {&storage.value}; }
  };
};

template <class S>
struct OutStruct {
  using kind = detail::struct_kind<S>;
  using value_type = typename kind::value_type;
  struct ProxyElement : detail::CallerValue<value_type> {
    explicit ProxyElement(value_type& value) noexcept : receive(kind::ProxyPart(&value)) {}
    explicit ProxyElement(value_type* value) noexcept : receive(kind::ProxyPart(this->Target(value))) {}
    Void send;
    typename kind::proxy_part receive;
  };
  struct StubElement : detail::PlainElement {
    Struct<S> storage;
    Void receive;
    decltype(storage.Part()) send = storage.Part();
    detail::ValueArg<value_type> Arg() noexcept { return {&storage.value}; }
  };
};

template <class S>
struct InOutStruct {
  using kind = detail::struct_kind<S>;
  using value_type = typename kind::value_type;
  struct ProxyElement : detail::CallerValue<value_type> {
    explicit ProxyElement(value_type& value) noexcept : send(kind::ProxyPart(&value)), receive(send) {}
    explicit ProxyElement(value_type* value) noexcept : send(kind::ProxyPart(this->Target(value))), receive(send) {}
    typename kind::proxy_part send;
    typename kind::proxy_part receive;
  };
  struct StubElement : detail::PlainElement {
    Struct<S> storage;
    decltype(storage.Part()) receive = storage.Part();
    decltype(storage.Part()) send = storage.Part();
    detail::ValueArg<value_type> Arg() noexcept { return {&storage.value}; }
  };
};

// A C string; the method receives the characters with a terminating zero. A null string
// travels as an empty one.
struct InCString {
  struct ProxyElement : detail::PlainElement {
    explicit ProxyElement(const char* text) noexcept {
      const char* chars = text ? text : "";
      send.chars = {chars, chars + std::strlen(chars)};
    }
    Range send;
    Void receive;
  };
  struct StubElement {
    StubElement() = default;
    StubElement(const StubElement&) = delete;
    result_t Marshal(const MarshalContext&) noexcept { return sOk; }
    result_t Demarshal(const MarshalContext&) noexcept;
    Vector storage;
    VecRef receive{&storage};
    Void send;
    const char* Arg() noexcept { return storage.data(); }
  };
};

// A value of the serving side (stub side only): default-initialised, then given to Fill
// (when one is named) with the call's context before the method runs.
template <class T, result_t (*Fill)(const MarshalContext&, T&) = nullptr>
struct InInternal {
  struct StubElement {
    StubElement() = default;
    StubElement(const StubElement&) = delete;
    result_t Marshal(const MarshalContext&) noexcept { return sOk; }
    result_t Demarshal(const MarshalContext& context) noexcept {
      if constexpr (Fill != nullptr)
        return Fill(context, storage);
      else
        return sOk;
    }
    T storage{};
    Void receive;
    Void send;
    T& Arg() noexcept { return storage; }
  };
};

// ---------------------------------------------------------------------------------------
// The abstractions.

namespace detail {

// The tuple storage and its two descriptors, shared by both sides. The storage also holds
// the end mark of the incoming message (argument_records.h).
template <class... Elements>
class ArgumentTuple {
 public:
  static_assert(sizeof...(Elements) <= ArgumentDescriptor::kMaxFields,
                "a remote call carries at most the result code and ten parameters");

  template <class... Args>
  explicit ArgumentTuple(Args&&... args) : m_storage{std::tuple<Elements...>(std::forward<Args>(args)...), false} {
    ArgumentTableEntry outgoing[sizeof...(Elements) + 1];
    ArgumentTableEntry incoming[sizeof...(Elements) + 1];
    std::size_t i = 0;
    std::apply(
        [&](auto&... e) {
          ((outgoing[i] = {e.send.Record(), Offset(&e.send)}, incoming[i] = {e.receive.Record(), Offset(&e.receive)},
            ++i),
           ...);
        },
        m_storage.elements);
    outgoing[i] = incoming[i] = {nullptr, 0};
    const std::uint32_t mark = Offset(&m_storage.endReached);
    m_outgoing.Build(outgoing, mark);
    m_incoming.Build(incoming, mark);
  }
  ArgumentTuple(const ArgumentTuple&) = delete;
  ArgumentTuple& operator=(const ArgumentTuple&) = delete;

  // Runs each element's step in order and stops at the first failure.
  result_t MarshalAll(const MarshalContext& context) noexcept {
    result_t r = sOk;
    std::apply([&](auto&... e) { (void)(((r = e.Marshal(context)) >= 0) && ...); }, m_storage.elements);
    return r;
  }
  result_t DemarshalAll(const MarshalContext& context) noexcept {
    result_t r = sOk;
    std::apply([&](auto&... e) { (void)(((r = e.Demarshal(context)) >= 0) && ...); }, m_storage.elements);
    return r;
  }

  const SerObjDescriptor* Outgoing() const noexcept { return m_outgoing.get(); }
  const SerObjDescriptor* Incoming() const noexcept { return m_incoming.get(); }
  void* Data() noexcept { return &m_storage; }
  std::tuple<Elements...>& elements() noexcept { return m_storage.elements; }

 private:
  struct Storage {
    std::tuple<Elements...> elements;
    bool endReached;
  };

  std::uint32_t Offset(const void* part) const noexcept {
    return static_cast<std::uint32_t>(static_cast<const char*>(part) - reinterpret_cast<const char*>(&m_storage));
  }

  Storage m_storage;
  ArgumentDescriptor m_outgoing;
  ArgumentDescriptor m_incoming;
};

}  // namespace detail

// The proxy side of one argument signature.
template <class... Tags>
struct ArgumentsAbstraction {
  class Instance final : public IArgumentsAbstraction {
   public:
    // Binds result (where the reply's result code goes) and the proxy method's parameters.
    template <class... Args>
    explicit Instance(result_t* result, Args&&... args) : m_tuple(result, std::forward<Args>(args)...) {
      static_assert(sizeof...(Args) == sizeof...(Tags), "one parameter per tag");
    }

    result_t Marshal(const MarshalContext& context) override { return m_tuple.MarshalAll(context); }
    result_t Demarshal(const MarshalContext& context) override { return m_tuple.DemarshalAll(context); }
    const SerObjDescriptor* OutgoingDescriptor() override { return m_tuple.Outgoing(); }
    const SerObjDescriptor* IncomingDescriptor() override { return m_tuple.Incoming(); }
    const void* OutgoingData() override { return m_tuple.Data(); }
    void* IncomingData() override { return m_tuple.Data(); }
    result_t Invoke(IObject*) override { return sOk; }

   private:
    detail::ArgumentTuple<ResultCode::ProxyElement, typename Tags::ProxyElement...> m_tuple;
  };
};

// The stub side of one method: Method is a member function of I whose parameters the
// tags describe.
template <class I, auto Method, class... Tags>
struct CallAbstraction {
  class Instance final : public IArgumentsAbstraction {
   public:
    Instance() = default;

    result_t Marshal(const MarshalContext& context) override { return m_tuple.MarshalAll(context); }
    result_t Demarshal(const MarshalContext& context) override { return m_tuple.DemarshalAll(context); }
    const SerObjDescriptor* OutgoingDescriptor() override { return m_tuple.Outgoing(); }
    const SerObjDescriptor* IncomingDescriptor() override { return m_tuple.Incoming(); }
    const void* OutgoingData() override { return m_tuple.Data(); }
    void* IncomingData() override { return m_tuple.Data(); }

    result_t Invoke(IObject* served) override {
      I* target = static_cast<I*>(served);
      std::apply([&](ResultCode::StubElement& result,
                     auto&... e) { result.storage = (target->*Method)(e.Arg()...); },
                 m_tuple.elements());
      return sOk;
    }

    // The method's result code once Invoke ran.
    result_t Result() noexcept { return std::get<0>(m_tuple.elements()).storage; }

   private:
    detail::ArgumentTuple<ResultCode::StubElement, typename Tags::StubElement...> m_tuple;
  };
};

}  // namespace oxa::remoting
