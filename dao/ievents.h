#pragma once

#include <boost/shared_ptr.hpp>

namespace vlt::dao {

// The sink of the change events of one entity kind X. Each call gets its own reference to
// the entity. Sinks are never deleted through this interface, so it has no virtual
// destructor.
template <typename X>
class IEvents {
public:
    // The entity's rows were inserted.
    virtual void OnAdded(boost::shared_ptr<X> entity) = 0;
    // The entity was flushed (its rows updated).
    virtual void OnChanged(boost::shared_ptr<X> entity) = 0;
    // The entity's rows were deleted.
    virtual void OnDeleted(boost::shared_ptr<X> entity) = 0;

protected:
    ~IEvents() = default;
};

}  // namespace vlt::dao
