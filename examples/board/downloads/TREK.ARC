sample file TREK.ARC
