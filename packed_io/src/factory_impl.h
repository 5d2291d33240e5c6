// The packed IO factory: opens squeezed containers from a path or an IO object, unpacks
// them whole into memory and hands out read-only memory IO objects over the file inside.
#pragma once

#include <cstdint>

#include "oxa/iio.h"
#include "oxa/rtl/object.h"
#include "packed_io/src/packed_io_interfaces.h"
#include "packed_io/src/unpack_squeezed.h"

namespace packed_io {

namespace detail {

// IPackedIOFactory and IPackedIOFactoryStrict both have an UnpackIo of one signature but
// of different behaviour; each face sends its own to an operation of a distinct name.
class PackedIOFactoryFace : public IPackedIOFactory {
 public:
  oxa::result_t UnpackIo(oxa::IIO* source, oxa::IIO** io) final { return UnpackIoOrKeep(source, io); }

 protected:
  ~PackedIOFactoryFace() = default;
  virtual oxa::result_t UnpackIoOrKeep(oxa::IIO* source, oxa::IIO** io) = 0;
};

class PackedIOFactoryStrictFace : public IPackedIOFactoryStrict {
 public:
  oxa::result_t UnpackIo(oxa::IIO* source, oxa::IIO** io) final { return UnpackIoStrict(source, io); }

 protected:
  ~PackedIOFactoryStrictFace() = default;
  virtual oxa::result_t UnpackIoStrict(oxa::IIO* source, oxa::IIO** io) = 0;
};

}  // namespace detail

// Reads all of source from its current position into bytes (no seek): 0; the source's
// failure code; 0x80000041 when bytes cannot hold it; 0x8000004b when the source is 4 GiB
// or larger or the read comes short.
oxa::result_t ReadWholeIo(oxa::IIO* source, ByteVector& bytes) noexcept;

class FactoryImpl : public detail::PackedIOFactoryFace,
                    public detail::PackedIOFactoryStrictFace,
                    public oxa::ObjectRootEx<oxa::AllocatorTracerLocatorStrategy> {
 public:
  using interfaces = oxa::interface_list<IPackedIOFactory, IPackedIOFactoryStrict>;
  using creation_policy = oxa::LocatorObjectFactory;

  explicit FactoryImpl(oxa::IServiceLocator* locator) : ObjectRootEx(locator) {}

  oxa::result_t OpenPacked(const char16_t* path, std::uint32_t accessMask, std::uint32_t creationDisposition,
                           oxa::IIO** io) noexcept override;
  oxa::result_t OpenPackedOrPlain(const char16_t* path, std::uint32_t accessMask,
                                  std::uint32_t creationDisposition, oxa::IIO** io) noexcept override;
  oxa::result_t UnpackIoStrict(oxa::IIO* source, oxa::IIO** io) noexcept override;

 protected:
  // IPackedIOFactory::UnpackIo.
  oxa::result_t UnpackIoOrKeep(oxa::IIO* source, oxa::IIO** io) noexcept override;

 private:
  // Loads the file at path and unpacks it into data; false on success (as UnpackSqueezed).
  bool LoadSqueezedFile(const char* path, ByteVector& data);
  // The common steps of both ways of unpacking an IO: the argument checks, reading source
  // whole (its failure is returned) and unpacking it; finish(unpacked, bytes read, data)
  // gives the result. Allocation failures become 0x80000041.
  template <class Finish>
  oxa::result_t ReadAndUnpack(oxa::IIO* source, oxa::IIO** io, Finish finish) noexcept;
};

}  // namespace packed_io
