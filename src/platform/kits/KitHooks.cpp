/*
 * Keeps an unowned pointer to the hooks and hands out one shared default object whenever it is
 * null.
 */
#include "platform/kits/KitHooks.h"

#include "platform/core/SessionStatic.h"

namespace sortie {

namespace {
KitHooks g_defaultHooks;
SessionStatic<KitHooks*> g_installed{nullptr};
}  // namespace

KitHooks& KitHooksInstalled() { return g_installed.get() ? *g_installed.get() : g_defaultHooks; }

void InstallKitHooks(KitHooks* hooks) { g_installed = hooks; }

}  // namespace sortie
