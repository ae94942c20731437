/* The device search of the installed kind of libparlec.so, on the system's
 * hidapi, in the C locale: this program sets no locale, as the flasher and
 * the bridge set none. Prints what ParlecOpen returned for the KP-30 and how
 * many interfaces ParlecListInterfaces takes. */
#include "parlec/parlec.h"
#include <stdio.h>

int main(void) {
    const int32_t opened = ParlecOpen(0x8888, 0x0102);
    printf("ParlecOpen %d\n", (int)opened);
    printf("ParlecListInterfaces %d\n", (int)ParlecListInterfaces(0x8888, 0x0102, NULL, 0));
    return 0;
}
