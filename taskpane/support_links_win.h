// Support links: the help link (command 804), online support page (805) and readme (806) of the
// program selected in the list view, with its install location as their working directory. On every
// selection change the three commands are enabled or grayed in the menu and on the toolbar; the
// command descriptions ask whether each is available; the commands open them through the shell.
#pragma once

#include "taskpane/support_links.h"

extern char global_HelpLink[kSupportLinkSize];
extern char global_OnlineSupport[kSupportLinkSize];
extern char global_Readme[kSupportLinkSize];
extern char global_WorkingDirectory[kSupportLinkSize];

void SupportLinks_SelectionChanged();

void SupportLinks_ExecHelpLink();
void SupportLinks_ExecOnlineSupport();
void SupportLinks_ExecReadme();

int SupportLinks_IsHelpLinkAvailable();
int SupportLinks_IsOnlineSupportAvailable();
int SupportLinks_IsReadmeAvailable();
