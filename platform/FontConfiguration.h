// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A private fontconfig configuration for a process that only measures and embeds fonts (the
// headless front end): the font sets of the system's own configuration, without the time it
// takes to read it.
namespace tracinor {
namespace fonts {

// Makes the current fontconfig configuration one built in memory, holding the font folders and
// cache folders of fontconfig's stock configuration (the system's, the user's and XDG's), with
// non-scalable faces rejected where the system rejects them; its font sets, and so every face a
// query resolves to and every family listed, are those of the system's configuration, read from
// the same caches. That is so only where the system's configuration adds nothing of its own that
// changes the fonts: the configuration is kept as it is (false) when the environment names one
// (FONTCONFIG_FILE, FONTCONFIG_PATH, FONTCONFIG_SYSROOT), when the user or the system has
// configuration files of their own (the user's fonts.conf or conf.d, /etc/fonts/local.conf),
// when /etc/fonts/fonts.conf is not the stock file's folders and includes, when a file of
// /etc/fonts/conf.d adds folders, includes or selects fonts (the stock ones excepted), and
// when fontconfig cannot build it. To be called before any other font function. Takes the
// fonts lock.
//
// The answers the configuration gives (the installed families, the faces the names resolve to)
// are kept between runs (FontListCache.h): when the kept list is taken, no configuration is
// built until a query the list does not answer.
bool UsePrivateConfiguration();

// Keeps the answers of this process for the next ones, when it built the private configuration
// (UsePrivateConfiguration) and nothing it read from changed while it ran: the installed
// families (listed now if they were not) and the faces resolved so far. A list that cannot be
// written is left. Takes the fonts lock.
void KeepFontList();

} // namespace fonts
} // namespace tracinor
