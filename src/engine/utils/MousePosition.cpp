/*
 * Storage for the shared mouse position, which starts at the origin.
 */
#include "engine/utils/MousePosition.h"

namespace net::reruveruz::utils {

int32_t MousePosition::x = 0;
int32_t MousePosition::y = 0;

} // namespace net::reruveruz::utils
