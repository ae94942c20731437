/* parlec: finds the USB-to-DMX interface among the HID devices and talks to it
 * by HID feature reports.
 *
 * Every transfer export returns PARLEC_TRANSFER_DONE (1) when its HID transfer
 * succeeded and PARLEC_TRANSFER_FAILED (0) when it failed or no device is open
 * (then nothing is sent). Arguments are cut to the
 * byte widths of the report fields; nothing is range-checked.
 */
#ifndef PARLEC_PARLEC_H
#define PARLEC_PARLEC_H

#include <stdint.h>

/* Only the functions below leave the library; everything else is hidden.
 * Windows builds take the export list from libparlec.def instead. */
#if defined(__GNUC__)
#define PARLEC_API __attribute__((visibility("default")))
#else
#define PARLEC_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Results of the transfer exports. */
#define PARLEC_TRANSFER_FAILED 0
#define PARLEC_TRANSFER_DONE 1

/* Results of ParlecOpen. */
#define PARLEC_OPEN_OK 0
#define PARLEC_OPEN_NOT_FOUND 2
#define PARLEC_OPEN_STRINGS_UNREADABLE 5

/* The USB strings the device search expects the interface to report, as 8-bit
 * text (characters beyond U+00FF read as '?'), compared exactly. */
#define PARLEC_EXPECTED_MANUFACTURER "Vantrel"
#define PARLEC_EXPECTED_PRODUCT "USB-DMX512 Interface"

/* Command codes of the command reports. */
#define PARLEC_CMD_STAND_BY 0x55
#define PARLEC_CMD_TRANSMIT_MODE 0xA5
#define PARLEC_CMD_RECEIVE_SELECT 0xAA
#define PARLEC_CMD_SET_CHANNEL 0xAB
#define PARLEC_CMD_START_WITH_CHANNEL 0xAC
#define PARLEC_CMD_START 0xBA

/* Report numbers and lengths. */
#define PARLEC_COMMAND_REPORT_ID 1
#define PARLEC_COMMAND_REPORT_SIZE 8
#define PARLEC_PAGE_REPORT_ID 2
#define PARLEC_PAGE_REPORT_SIZE 144
#define PARLEC_PAGE_SIZE 142
#define PARLEC_INFO_REPLY_SIZE 8
#define PARLEC_PAGE_REPLY_SIZE 144
#define PARLEC_PAGE_START_FLAG 0x80
#define PARLEC_INFO_SELECTOR 0xFFFF

/* Searches the HID devices for the interface with these ids and the library's
 * manufacturer and product strings, and keeps the first one that passes open.
 * Returns PARLEC_OPEN_OK, PARLEC_OPEN_NOT_FOUND or PARLEC_OPEN_STRINGS_UNREADABLE. */
PARLEC_API int32_t ParlecOpen(int32_t vendorId, int32_t productId);

/* Sends the stand-by command and closes the device (even when the send failed). */
PARLEC_API void ParlecClose(void);

/* Command report [1, 0x55, 0, 0, 0, 0, 0, checksum].
 * Returns PARLEC_TRANSFER_DONE, or PARLEC_TRANSFER_FAILED. */
PARLEC_API int32_t ParlecStandBy(void);

/* Command report [1, code, a1, a2, word low byte, word bits 8-15, 0, checksum].
 * Returns PARLEC_TRANSFER_DONE, or PARLEC_TRANSFER_FAILED. */
PARLEC_API int32_t ParlecSetMode(int32_t code, int32_t a1, int32_t a2, int32_t word);

/* Sets one channel without starting a frame.
 * Returns PARLEC_TRANSFER_DONE, or PARLEC_TRANSFER_FAILED. */
PARLEC_API int32_t ParlecTransmitSetChannelValue(int32_t channelIndex, int32_t value);

/* Page report with the page number as given; `page142` points to 142 bytes.
 * Returns PARLEC_TRANSFER_DONE, or PARLEC_TRANSFER_FAILED. */
PARLEC_API int32_t ParlecTransmitSetPageValue(int32_t page, const uint8_t* page142);

/* Starts a frame. Returns PARLEC_TRANSFER_DONE, or PARLEC_TRANSFER_FAILED. */
PARLEC_API int32_t ParlecTransmitStart(void);

/* Sets one channel and starts a frame.
 * Returns PARLEC_TRANSFER_DONE, or PARLEC_TRANSFER_FAILED. */
PARLEC_API int32_t ParlecTransmitStartWithChannelValue(int32_t channelIndex, int32_t value);

/* Page report with the start flag set: the interface sends a frame afterwards.
 * Returns PARLEC_TRANSFER_DONE, or PARLEC_TRANSFER_FAILED. */
PARLEC_API int32_t ParlecTransmitStartWithPageValue(int32_t page, const uint8_t* page142);

/* The receive exports select the reply with a receive-select command and, only
 * when that succeeded, write the report number into reply[0] and read the reply.
 * A failed select leaves the buffer untouched. Each returns PARLEC_TRANSFER_DONE
 * when both the select and the read succeeded, PARLEC_TRANSFER_FAILED otherwise. */
PARLEC_API int32_t ParlecReceiveGet8ChannelValue(int32_t channelIndex, uint8_t* reply8);
PARLEC_API int32_t ParlecReceiveGetInfo(uint8_t* reply8);
PARLEC_API int32_t ParlecReceiveGetPageValue(int32_t pageSelector, uint8_t* reply144);

/* ---- Several interfaces in one process ----
 *
 * Each open interface is one handle with a lock of its own: transfers on two
 * handles run at the same time, transfers on one handle one after the other.
 * The twelve functions above drive the default handle; they stay for programs
 * outside this project, while ostrum's own programs drive handles. A transfer on a NULL
 * handle, or on one whose device is closed, fails and sends nothing. */

typedef struct ParlecInterface ParlecInterface;

/* Room for each text of ParlecInterfaceInfo, its closing 0 included. */
#define PARLEC_TEXT_SIZE 256

/* An interface the device search found. Texts longer than the room are cut;
 * each ends with a 0 byte. */
typedef struct ParlecInterfaceInfo {
    char path[PARLEC_TEXT_SIZE];         /* what ParlecOpenPath and ParlecInterfaceOpen take */
    char manufacturer[PARLEC_TEXT_SIZE]; /* 8-bit text as the device search converts it */
    char product[PARLEC_TEXT_SIZE];
    char serial[PARLEC_TEXT_SIZE]; /* empty when the device reports none */
    int32_t vendorId;
    int32_t productId;
} ParlecInterfaceInfo;

/* The interfaces with these ids whose strings are the library's, in the order
 * ParlecOpen searches them. Fills at most `capacity` entries of `infos` (which
 * may be NULL when `capacity` is 0); returns how many were found, which may
 * exceed `capacity`. */
PARLEC_API int32_t ParlecListInterfaces(int32_t vendorId, int32_t productId,
                                        ParlecInterfaceInfo* infos, int32_t capacity);

/* Opens the interface at `path`, which must pass the checks ParlecOpen makes
 * (either product id of the interface's vendor, the library's strings).
 * Returns a new handle, or NULL and sets *result (when `result` is not NULL)
 * to PARLEC_OPEN_NOT_FOUND or PARLEC_OPEN_STRINGS_UNREADABLE. On success
 * *result is PARLEC_OPEN_OK. */
PARLEC_API ParlecInterface* ParlecInterfaceOpen(const char* path, int32_t* result);

/* Sends the stand-by command, closes the device (even when the send failed)
 * and frees the handle. NULL is ignored. The default handle is never freed:
 * it only closes its device, as ParlecClose does. */
PARLEC_API void ParlecInterfaceClose(ParlecInterface* handle);

/* The handle the twelve functions above drive. Never NULL; while it holds no
 * device every transfer on it fails. */
PARLEC_API ParlecInterface* ParlecDefaultInterface(void);

/* The default handle takes the interface at `path` (checked as
 * ParlecInterfaceOpen checks it), closing with stand-by the device it held.
 * Returns PARLEC_OPEN_OK, PARLEC_OPEN_NOT_FOUND or
 * PARLEC_OPEN_STRINGS_UNREADABLE; on failure the default handle holds no
 * device. */
PARLEC_API int32_t ParlecOpenPath(const char* path);

/* The transfers on one handle: the same reports and results as the functions
 * above of the same name without "Interface". */
PARLEC_API int32_t ParlecInterfaceStandBy(ParlecInterface* handle);
PARLEC_API int32_t ParlecInterfaceSetMode(ParlecInterface* handle, int32_t code, int32_t a1,
                                          int32_t a2, int32_t word);
PARLEC_API int32_t ParlecInterfaceTransmitSetChannelValue(ParlecInterface* handle,
                                                          int32_t channelIndex, int32_t value);
PARLEC_API int32_t ParlecInterfaceTransmitSetPageValue(ParlecInterface* handle, int32_t page,
                                                       const uint8_t* page142);
PARLEC_API int32_t ParlecInterfaceTransmitStart(ParlecInterface* handle);
PARLEC_API int32_t ParlecInterfaceTransmitStartWithChannelValue(ParlecInterface* handle,
                                                                int32_t channelIndex,
                                                                int32_t value);
PARLEC_API int32_t ParlecInterfaceTransmitStartWithPageValue(ParlecInterface* handle, int32_t page,
                                                             const uint8_t* page142);
PARLEC_API int32_t ParlecInterfaceReceiveGet8ChannelValue(ParlecInterface* handle,
                                                          int32_t channelIndex, uint8_t* reply8);
PARLEC_API int32_t ParlecInterfaceReceiveGetInfo(ParlecInterface* handle, uint8_t* reply8);
PARLEC_API int32_t ParlecInterfaceReceiveGetPageValue(ParlecInterface* handle, int32_t pageSelector,
                                                      uint8_t* reply144);

#ifdef __cplusplus
}
#endif

#endif /* PARLEC_PARLEC_H */
