// A self-contained object base for classes that their owner creates directly with new.
//
//   class Enumerator : public oxa::SimpleObjectBase<oxa::NoServiceStrategy, IEnumerator> {
//     ...implements IEnumerator's own operations...
//   };
//   auto* e = new Enumerator();   // count 0
//   e->AddRef();                  // the owner's reference, handed out to the caller
//
// It holds the strategy members and its own reference count (0 after construction), and
// counts the module up for its life. Release to 0 deletes it through its virtual
// destructor. An unknown id leaves the out pointer unchanged and gives 0x80000001.
#pragma once

#include <atomic>
#include <cstdint>

#include "oxa/rtl/interface_list.h"
#include "oxa/rtl/iobject.h"
#include "oxa/rtl/module_counter.h"
#include "oxa/rtl/service_strategy.h"

namespace oxa {
namespace detail {

// One listed interface.
template <class I>
class SimpleObjectBaseInterfaceImpl : public I {
 protected:
  ~SimpleObjectBaseInterfaceImpl() = default;
};

// The interfaces, in list order; the first is the primary facet.
template <class... Interfaces>
class ObjectBaseInterfaces : public SimpleObjectBaseInterfaceImpl<Interfaces>... {
 protected:
  ~ObjectBaseInterfaces() = default;
};

// The strategy members, the module count and the reference count.
template <class Strategy>
class ObjectBaseImpl : public ObjectRootEx<Strategy>, private ObjectModuleAutoLock {
 protected:
  ObjectBaseImpl() {}
  explicit ObjectBaseImpl(IServiceLocator* locator) : ObjectRootEx<Strategy>(locator) {}
  ~ObjectBaseImpl() = default;

  std::atomic<std::int32_t> m_refCount{0};
};

}  // namespace detail

template <class Strategy, class... Interfaces>
class SimpleObjectBase : public detail::ObjectBaseInterfaces<Interfaces...>,
                         public detail::ObjectBaseImpl<Strategy> {
 public:
  using interfaces = interface_list<Interfaces...>;

  SimpleObjectBase() {}
  explicit SimpleObjectBase(IServiceLocator* locator) : detail::ObjectBaseImpl<Strategy>(locator) {}
  SimpleObjectBase(const SimpleObjectBase&) = delete;
  SimpleObjectBase& operator=(const SimpleObjectBase&) = delete;
  virtual ~SimpleObjectBase() = default;

  std::uint32_t AddRef() noexcept override {
    return static_cast<std::uint32_t>(this->m_refCount.fetch_add(1, std::memory_order_seq_cst) + 1);
  }

  std::uint32_t Release() noexcept override {
    const std::int32_t previous = this->m_refCount.fetch_sub(1, std::memory_order_seq_cst);
    if (previous == 1) delete this;
    return static_cast<std::uint32_t>(previous - 1);
  }

  result_t QueryInterface(iid_t iid, void** out) noexcept override {
    void* facet = detail::interface_map<interfaces>::find(this, iid);
    if (!facet) return eNoInterface;
    *out = facet;
    AddRef();
    return sOk;
  }
};

}  // namespace oxa
