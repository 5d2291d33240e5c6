// An enumeration value held in an integer of fixed width, so that it keeps one size and
// one representation across interfaces and serialized data whatever the enumeration's own
// underlying type.
//
//   struct registration_status {
//     enum Enum : unsigned int { Unregistered = 0, Connecting = 1 };
//     using Type = oxa::enum_value_t<Enum, unsigned int, 0u>;
//   };
//
// A default-constructed value holds Default. Values outside the enumerators pass through
// unchanged: the holder never checks them.
#pragma once

#include <type_traits>

namespace oxa {

template <class E, class Storage, Storage Default>
class enum_value_t {
  static_assert(std::is_enum_v<E>, "enum_value_t holds an enumeration");
  static_assert(std::is_integral_v<Storage>, "enum_value_t stores an integer");

 public:
  using enum_type = E;
  using storage_type = Storage;
  static constexpr Storage kDefault = Default;

  constexpr enum_value_t() noexcept = default;
  constexpr enum_value_t(E value) noexcept : m_value(static_cast<Storage>(value)) {}

  // The value as its stored integer, and a holder of a stored integer.
  constexpr Storage value() const noexcept { return m_value; }
  static constexpr enum_value_t from_value(Storage value) noexcept {
    enum_value_t result;
    result.m_value = value;
    return result;
  }

  constexpr E get() const noexcept { return static_cast<E>(m_value); }
  constexpr operator E() const noexcept { return get(); }

  friend constexpr bool operator==(enum_value_t a, enum_value_t b) noexcept { return a.m_value == b.m_value; }
  friend constexpr bool operator==(enum_value_t a, E b) noexcept { return a.get() == b; }

 private:
  Storage m_value = Default;
};

}  // namespace oxa
