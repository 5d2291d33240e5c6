// Service strategies: the services a class takes from the creating service locator.
//
// A strategy is a set of members built in the class's constructor from the locator and
// released in its destructor; each member holds one strong reference. A class names its
// strategy through its base ObjectRootEx<Strategy> and reaches the members through the
// accessors GetAllocator(), GetTracer() and GetServiceLocator().
//
// Compositions: CompositeServiceStrategy<A, B> chains two strategies;
// CompositeServiceStrategyHelper<A, B, C, D, E> chains up to five, empty places being
// NoServiceStrategy. Members are built in list order and released in reverse order.
#pragma once

#include "oxa/iallocator.h"
#include "oxa/iservice_locator.h"
#include "oxa/itracer.h"
#include "oxa/rtl/object_client.h"
#include "oxa/rtl/iobject.h"

#include <type_traits>

namespace oxa {

// No members.
class NoServiceStrategy {
 protected:
  NoServiceStrategy() noexcept = default;
  explicit NoServiceStrategy(IServiceLocator*) noexcept {}
};

// The IAllocator of the locator; a locator without one throws GetInterfaceException.
class AllocatorProvider {
 protected:
  explicit AllocatorProvider(IServiceLocator* locator)
      : m_allocator(GetInterface<IAllocator>(locator)) {}
  IAllocator* GetAllocator() const noexcept { return m_allocator.get(); }

  objptr_t<IAllocator> m_allocator;
};

// The ITracer of the locator; a locator without one throws GetInterfaceException.
class TracerProvider {
 protected:
  explicit TracerProvider(IServiceLocator* locator) : m_tracer(GetInterface<ITracer>(locator)) {}
  ITracer* GetTracer() const noexcept { return m_tracer.get(); }

  objptr_t<ITracer> m_tracer;
};

// The creating locator itself (null stays null).
class ServiceLocatorProvider {
 protected:
  explicit ServiceLocatorProvider(IServiceLocator* locator) noexcept : m_serviceLocator(locator) {}
  IServiceLocator* GetServiceLocator() const noexcept { return m_serviceLocator.get(); }

  objptr_t<IServiceLocator> m_serviceLocator;
};

// A strategy made of one provider.
template <class Provider>
class ServiceStrategyAdapter : public Provider {
 protected:
  explicit ServiceStrategyAdapter(IServiceLocator* locator) : Provider(locator) {}
};

template <>
class ServiceStrategyAdapter<NoServiceStrategy> : public NoServiceStrategy {
 protected:
  ServiceStrategyAdapter() noexcept = default;
  explicit ServiceStrategyAdapter(IServiceLocator*) noexcept {}
};

// Two strategies, built first then second.
template <class First, class Second>
class CompositeServiceStrategy : public First, public Second {
 protected:
  explicit CompositeServiceStrategy(IServiceLocator* locator) : First(locator), Second(locator) {}
};

// Empty places add nothing (and avoid a repeated direct base).
template <class First>
class CompositeServiceStrategy<First, NoServiceStrategy> : public First {
 protected:
  explicit CompositeServiceStrategy(IServiceLocator* locator) : First(locator) {}
};

template <class Second>
class CompositeServiceStrategy<NoServiceStrategy, Second> : public Second {
 protected:
  explicit CompositeServiceStrategy(IServiceLocator* locator) : Second(locator) {}
};

template <>
class CompositeServiceStrategy<NoServiceStrategy, NoServiceStrategy> : public NoServiceStrategy {
 protected:
  CompositeServiceStrategy() noexcept = default;
  explicit CompositeServiceStrategy(IServiceLocator*) noexcept {}
};

// Up to five strategies, in order.
template <class S1, class S2 = NoServiceStrategy, class S3 = NoServiceStrategy,
          class S4 = NoServiceStrategy, class S5 = NoServiceStrategy>
class CompositeServiceStrategyHelper
    : public CompositeServiceStrategy<
          S1, CompositeServiceStrategy<S2, CompositeServiceStrategy<S3, CompositeServiceStrategy<S4, S5>>>> {
  using Base = CompositeServiceStrategy<
      S1, CompositeServiceStrategy<S2, CompositeServiceStrategy<S3, CompositeServiceStrategy<S4, S5>>>>;

 protected:
  explicit CompositeServiceStrategyHelper(IServiceLocator* locator) : Base(locator) {}
};

// The compositions in common use.
using AllocatorTracerLocatorStrategy =
    CompositeServiceStrategyHelper<AllocatorProvider, TracerProvider, ServiceLocatorProvider>;
using AllocatorLocatorStrategy = CompositeServiceStrategy<AllocatorProvider, ServiceLocatorProvider>;

// The last base of a class built into an object: holds the strategy members.
template <class Strategy>
class ObjectRootEx : public Strategy {
 protected:
  explicit ObjectRootEx(IServiceLocator* locator) : Strategy(locator) {}
};

template <>
class ObjectRootEx<NoServiceStrategy> : public NoServiceStrategy {
 protected:
  ObjectRootEx() noexcept = default;
  explicit ObjectRootEx(IServiceLocator*) noexcept {}
};

namespace detail {
// True when a class (or strategy) carries the allocator provider.
template <class T>
inline constexpr bool has_allocator_provider = std::is_base_of_v<AllocatorProvider, T>;
}  // namespace detail

}  // namespace oxa
