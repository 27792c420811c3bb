sample file ZMODEM.ARC
