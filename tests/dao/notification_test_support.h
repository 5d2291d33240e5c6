#pragma once

// Helpers shared by the notification center tests: test entities of the center's kinds and
// a walk over the center's lists by index.

#include <cstddef>
#include <type_traits>
#include <utility>

#include <boost/shared_ptr.hpp>

#include "dao/notification_center.h"

namespace notification_test {

using Center = vlt::dao::NotificationCenter;

template <typename List>
struct EntityOfList;
template <typename X>
struct EntityOfList<vlt::dao::EntrySubscription<X>> {
    using type = X;
};
// The entity interface of entity list N.
template <std::size_t N>
using EntityAt = typename EntityOfList<Center::ListType<N>>::type;

// The entity interfaces are only declared here, so a test entity is an empty pointer whose
// owner carries a number: it tells the events apart and shows when the lists let go of it.
struct Numbered {
    int number;
    void operator()(const void*) const {}
};

template <typename X>
boost::shared_ptr<X> MakeEntity(int number) {
    return boost::shared_ptr<X>(static_cast<X*>(nullptr), Numbered{number});
}

template <typename X>
int NumberOf(const boost::shared_ptr<X>& entity) {
    const Numbered* numbered = boost::get_deleter<Numbered>(entity);
    return numbered != nullptr ? numbered->number : -1;
}

// Calls function with std::integral_constant<std::size_t, I> for each I in order.
template <std::size_t... I, typename Function>
void ForEachIndex(std::index_sequence<I...>, Function&& function) {
    (function(std::integral_constant<std::size_t, I>{}), ...);
}

template <typename Function>
void ForEachEntityList(Function&& function) {
    ForEachIndex(std::make_index_sequence<Center::kEntityListCount>{}, function);
}

}  // namespace notification_test
