#include "command/scan.h"

#include "services/messages.h"

int32_t zahl;
int32_t spaa, spae;
char numc[9];
int numt;
int prmt;
char kette[256];
int kettel;
char deli;
char ch8[9];
char numc1[9], numc2[9];
int numt1, numt2;
Record* nump1;
Record* nump2;
int32_t numi1, numi2;
char schluessel[9];

int getzhl(char*&, int&) { return kNoNumber; }
int getciv(char*&, int&) { return kNoColumns; }
void getnum(char*&, int&) { prmt = 1; }
int getniv(int, char*&, int&) { return 2; }
int getket(char*&, int&) { return 0; }
int hexasc(char*, int) { return 1; }
void getwfn(char*&, int&) { prmt = 1; }
int getumg(char*&) { return 0; }
int scan_error(int, const char*) { return 1; }
int crenum_error(int, const char*) { return 1; }
