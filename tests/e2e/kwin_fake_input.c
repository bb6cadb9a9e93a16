/* Real pointer and keyboard input on KWin, through its fake-input protocol (which KWin grants
 * every client when KWIN_WAYLAND_NO_PERMISSION_CHECKS is set).
 * Usage: kwin_fake_input COMMAND...; commands, done in order:
 *   move X Y          the pointer to that point of the desktop
 *   click BUTTON      press and release (1 left, 2 middle, 3 right)
 *   key CODE          press and release a Linux key code
 *   down CODE, up CODE  press or release one (a modifier around other keys)
 *   scroll STEPS      the vertical wheel, in the compositor's axis units (positive: down)
 *   sleep MS
 */
#include "fake-input-client-protocol.h"

#include <linux/input-event-codes.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <wayland-client.h>

static struct org_kde_kwin_fake_input *input;

static void on_global(void *data, struct wl_registry *registry, uint32_t name, const char *interface, uint32_t version)
{
    (void)data;
    if (strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0 && version >= 4) {
        input = wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, 4);
    }
}

static void on_global_remove(void *data, struct wl_registry *registry, uint32_t name)
{
    (void)data;
    (void)registry;
    (void)name;
}

static const struct wl_registry_listener listener = {on_global, on_global_remove};

static void pause_ms(long ms)
{
    struct timespec t = {ms / 1000, (ms % 1000) * 1000000L};
    nanosleep(&t, NULL);
}

int main(int argc, char **argv)
{
    struct wl_display *display = wl_display_connect(NULL);
    if (display == NULL) {
        fprintf(stderr, "kwin_fake_input: no Wayland display\n");
        return 1;
    }
    struct wl_registry *registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &listener, NULL);
    wl_display_roundtrip(display);
    if (input == NULL) {
        fprintf(stderr, "kwin_fake_input: the compositor offers no fake input\n");
        return 1;
    }
    org_kde_kwin_fake_input_authenticate(input, "Quorvane tests", "end-to-end input");
    static const uint32_t buttons[] = {0, BTN_LEFT, BTN_MIDDLE, BTN_RIGHT};
    for (int i = 1; i < argc; i++) {
        const char *command = argv[i];
        if (strcmp(command, "move") == 0 && i + 2 < argc) {
            org_kde_kwin_fake_input_pointer_motion_absolute(input, wl_fixed_from_int(atoi(argv[i + 1])),
                                                            wl_fixed_from_int(atoi(argv[i + 2])));
            i += 2;
        } else if (strcmp(command, "click") == 0 && i + 1 < argc && atoi(argv[i + 1]) >= 1 && atoi(argv[i + 1]) <= 3) {
            uint32_t button = buttons[atoi(argv[++i])];
            org_kde_kwin_fake_input_button(input, button, WL_POINTER_BUTTON_STATE_PRESSED);
            wl_display_roundtrip(display);
            org_kde_kwin_fake_input_button(input, button, WL_POINTER_BUTTON_STATE_RELEASED);
        } else if (strcmp(command, "key") == 0 && i + 1 < argc) {
            uint32_t code = (uint32_t)atoi(argv[++i]);
            org_kde_kwin_fake_input_keyboard_key(input, code, WL_KEYBOARD_KEY_STATE_PRESSED);
            wl_display_roundtrip(display);
            org_kde_kwin_fake_input_keyboard_key(input, code, WL_KEYBOARD_KEY_STATE_RELEASED);
        } else if ((strcmp(command, "down") == 0 || strcmp(command, "up") == 0) && i + 1 < argc) {
            org_kde_kwin_fake_input_keyboard_key(input, (uint32_t)atoi(argv[i + 1]),
                                                 command[0] == 'd' ? WL_KEYBOARD_KEY_STATE_PRESSED
                                                                   : WL_KEYBOARD_KEY_STATE_RELEASED);
            i++;
        } else if (strcmp(command, "scroll") == 0 && i + 1 < argc) {
            org_kde_kwin_fake_input_axis(input, WL_POINTER_AXIS_VERTICAL_SCROLL, wl_fixed_from_int(atoi(argv[++i])));
        } else if (strcmp(command, "sleep") == 0 && i + 1 < argc) {
            wl_display_roundtrip(display);
            pause_ms(atol(argv[++i]));
        } else {
            fprintf(stderr, "kwin_fake_input: cannot read the command %s\n", command);
            return 2;
        }
        wl_display_roundtrip(display);
    }
    wl_display_disconnect(display);
    return 0;
}
