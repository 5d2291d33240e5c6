#include "iso_result.h"

#include <new>
#include <stdexcept>

#include "iso9660_exceptions.h"
#include "oxa/rtl/exception.h"

namespace storage {

oxa::result_t ResultFromCurrentException() noexcept {
  try {
    throw;
  } catch (const oxa::ResultCodeException& e) {
    return e.Code();
  } catch (const iso9660::BadArgumentException&) {
    return oxa::eInvalidArgument;
  } catch (const iso9660::IOException&) {
    return oxa::eMediaError;
  } catch (const iso9660::InvalidFileFormatException&) {
    return kInvalidImageFormat;
  } catch (const iso9660::NotFoundException&) {
    return oxa::eNotFound;
  } catch (const iso9660::AlreadyExistException&) {
    return oxa::eAlreadyExists;
  } catch (const std::bad_alloc&) {
    return oxa::eOutOfMemory;
  } catch (const std::length_error&) {
    return oxa::eOutOfMemory;
  } catch (...) {
    return oxa::eFail;
  }
}

}  // namespace storage
