uploaded NEW.ARC
