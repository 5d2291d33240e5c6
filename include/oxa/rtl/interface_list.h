// Declaration of the interfaces a class answers, and the id-to-facet mapping built from it.
//
// A class that becomes an object derives publicly from its interfaces and lists them:
//
//   class Tracer : public ITracer, public tracer::ITracerConfigurator,
//                  public ObjectRootEx<CompositeServiceStrategy<...>> {
//    public:
//     using interfaces = oxa::interface_list<ITracer, tracer::ITracerConfigurator>;
//     ...
//   };
//
// The first entry is the primary facet; id 0 answers with it as well. An entry
// `oxa::facet<I, Via>` answers the id of I with the I inside the facet Via; this is how
// a base interface is answered through a derived one when the class reaches the base
// interface by more than one path (or to make the route explicit). Each id is listed
// once; the lookup is a fixed chain of comparisons, with no lock and no allocation.
#pragma once

#include <type_traits>

#include "oxa/rtl/iobject.h"

namespace oxa {

template <class... Entries>
struct interface_list {};

// Answers iid_of<I> with the I reached through the facet Via.
template <class I, class Via>
struct facet {};

namespace detail {

template <class E>
struct facet_traits {
  using interface_type = E;
  using via_type = E;
};

template <class I, class Via>
struct facet_traits<facet<I, Via>> {
  using interface_type = I;
  using via_type = Via;
};

template <class E, class T>
inline typename facet_traits<E>::interface_type* facet_cast(T* object) noexcept {
  using Via = typename facet_traits<E>::via_type;
  using I = typename facet_traits<E>::interface_type;
  return static_cast<I*>(static_cast<Via*>(object));
}

template <class List>
struct interface_map;

template <class First, class... Rest>
struct interface_map<interface_list<First, Rest...>> {
  using primary_entry = First;
  using primary_type = typename facet_traits<First>::interface_type;

  template <class T>
  static primary_type* primary(T* object) noexcept {
    return facet_cast<First>(object);
  }

  // The facet that answers iid, or null. Id 0 gives the primary facet.
  template <class T>
  static void* find(T* object, iid_t iid) noexcept {
    if (iid == 0) return primary(object);
    void* found = nullptr;
    (void)((iid == iid_of<typename facet_traits<First>::interface_type>
                ? (found = facet_cast<First>(object), true)
                : false) ||
           ... ||
           (iid == iid_of<typename facet_traits<Rest>::interface_type>
                ? (found = facet_cast<Rest>(object), true)
                : false));
    return found;
  }
};

template <class T>
using interfaces_of = typename T::interfaces;

}  // namespace detail
}  // namespace oxa
